// The ripple scene: every frame rebuilds the picture area from the frame on the screen, each pixel
// the average of two diagonal neighbours fetched from a place shifted by row and by column, so
// the distortions pile up and the picture dissolves.
#include "scenes/ripple_scene.h"

#include <string>

#include "display/display.h"
#include "display/heap.h"
#include "display/machine_state.h"
#include "scenes/scenes.h"
#include "scenes/tables.h"

namespace {

constexpr std::int16_t FirstColumn = 98;
constexpr std::int16_t LastColumn = 263;
constexpr std::int16_t FirstRow = 16;
constexpr std::int16_t LastRow = 154;
constexpr std::int16_t LastShownFrame = 250;

std::uint8_t RipplePhase;
std::int16_t RowShiftOffset;
std::int16_t ColumnShiftOffset;
// One block of 256 shifts for each column 98..263, taken from the heap and kept for good.
std::int16_t* RippleTable[LastColumn + 1];
std::int16_t t;
const KeptState Kept(RipplePhase, RowShiftOffset, ColumnShiftOffset, RippleTable, t);

void FillRippleTables() {
  for (std::int16_t c = FirstColumn; c <= LastColumn; ++c) {
    RippleTable[c] = static_cast<std::int16_t*>(
        TakeBlock("RippleTable[" + std::to_string(c) + "]", 256 * sizeof(std::int16_t)));
    for (int j = 0; j <= 255; ++j) {
      RippleTable[c][j] = RippleShift(c, static_cast<std::uint8_t>(j), ColumnShiftOffset);
    }
  }
}

// Both reads come from the screen, so this frame is computed from the one shown before it. A
// read past column 319 lands at the start of the next row, as the linear page lies.
void RippleArea() {
  // A column's shift depends on the phase alone, so the frame looks each one up once, as the
  // place of the column's second read on row 0: 320·s + x, the row and its shift added later.
  // The pages are held in registers across the writes.
  int columnAt[LastColumn + 1];
  for (std::int16_t x = FirstColumn; x <= LastColumn; ++x) {
    columnAt[x] = ScreenWidth * RippleTable[x][RipplePhase] + x;
  }
  const Page shown = DisplayPage, work = WorkPage;
  for (std::int16_t y = FirstRow; y <= LastRow; ++y) {
    const std::int16_t d = RowShift(y, RipplePhase, RowShiftOffset);
    const int rowAt = ScreenWidth * y + d;
    for (std::int16_t x = FirstColumn; x <= LastColumn; ++x) {
      // (x + d, y + s + 1) and (x + d - 1, y + s), their offsets wrapping in 16 bits.
      const int at = rowAt + columnAt[x];
#ifndef NDEBUG
      const std::int16_t s = RippleTable[x][RipplePhase];
      PixelOffset("RippleArea", x + d, y + s + 1);
      PixelOffset("RippleArea", x + d - 1, y + s);
#endif
      const int a = shown[static_cast<std::uint16_t>(at + ScreenWidth)];
      const int b = shown[static_cast<std::uint16_t>(at - 1)];
      PutPixel(x, y, (a + b) / 2, work);
    }
  }
}

// From the top of a frame to the scene's end.
void PlayRippleFrames() {
  for (;;) {
    ResumableHere(PlayRippleFrames);
    ++t;
    RipplePhase = static_cast<std::uint8_t>(RipplePhase + 2);
    CopyPage(SparePage, WorkPage);
    RippleArea();
    // Its bottom edge covers row 154 of the area.
    DrawRectangle(97, 15, 264, 154, 40, WorkPage);
    WaitRetrace();
    // A key that arrives between the two tests still lets this frame be shown.
    if (!KeyWaiting() && t <= LastShownFrame) CopyPage(WorkPage, DisplayPage);
    if (KeyWaiting() || t > LastShownFrame) break;
  }
  FlushKeys();
}

}  // namespace

std::int16_t ExtendedSine(int k) {
  // The two tables lie one after the other: an index past SinTable runs on into NegCosTable.
  return k <= 255 ? SinTable[k] : NegCosTable[k - 256];
}

std::int16_t RippleShift(std::int16_t c, std::uint8_t j, std::int16_t columnShiftOffset) {
  // Integer division truncates toward zero: (-1024) div 98 is -10.
  return static_cast<std::int16_t>((ExtendedSine(j + columnShiftOffset) + NegCosTable[j]) * 4 / c);
}

std::int16_t RowShift(std::int16_t y, std::uint8_t phase, std::int16_t rowShiftOffset) {
  return static_cast<std::int16_t>((ExtendedSine(phase + rowShiftOffset) + SinTable[phase]) * 6 /
                                   y);
}

void PlayRippleScene() {
  FlushKeys();
  RipplePhase = static_cast<std::uint8_t>(RandomBelow(100));
  RowShiftOffset = static_cast<std::int16_t>(RandomBelow(180) + 1);
  ColumnShiftOffset = static_cast<std::int16_t>(RandomBelow(180) + 1);
  FillRippleTables();
  t = 0;
  // The walker's colours 99..104 give way to the ramp: averaged indices can land anywhere there.
  ExtendRamp();
  PlayRippleFrames();
}
