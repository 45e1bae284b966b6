// The known page of the window probe, shared with the test that checks what the window shows.
#pragma once

constexpr int ProbeColumns = 8;
constexpr int ProbeRows = 5;
constexpr int ProbeCell = 40;

struct ProbeRgb {
  int r, g, b;  // 6 bits each
};

constexpr int ProbeIndex(int i, int j) {
  return 16 + j * ProbeColumns + i;
}

// Neighbouring cells differ in every component, and no cell is black.
constexpr ProbeRgb ProbeColour(int i, int j) {
  return {9 * i, 15 * j + 3, (63 - 7 * i + 11 * j) % 64};
}
