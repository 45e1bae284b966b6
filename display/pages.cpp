// Pages, the row-offset table and the two video modes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "display/heap.h"
#include "display/machine.h"
#include "display/machine_state.h"

std::uint8_t VideoMemory[PageBytes];

Page DisplayPage = VideoMemory;
Page WorkPage = nullptr;
Page BackPage = nullptr;
Page SparePage = nullptr;

std::uint16_t RowOffset[ScreenHeight];

namespace {

std::uint64_t BlockBytes = 0;  // moved by CopyPage, ClearPage and MoveBytes
// The pages taken from the heap; DisplayPage is the frame memory itself.
const KeptState Kept(WorkPage, BackPage, SparePage);

}  // namespace

void InitDisplayLayer() {
  for (int y = 0; y < ScreenHeight; ++y) RowOffset[y] = static_cast<std::uint16_t>(y * 320);
  // The break key is no abort here: SIGINT reaches the keyboard queue as a key press.
  InstallBreakKeyHandler();
  SeedRandom();
}

void SetGraphicsMode() {
  // The mode switch blanks the frame and loads the BIOS default palette.
  std::memset(VideoMemory, 0, PageBytes);
  LoadDefaultPalette();
  StartRetraceClock();
}

void SetTextMode() {
  StopRetraceClock();
  DropWaitingKeys();
}

void AllocateWorkPage() {
  WorkPage = static_cast<Page>(TakeBlock("WorkPage", PageBytes));
}
void AllocateBackPage() {
  BackPage = static_cast<Page>(TakeBlock("BackPage", PageBytes));
}
void AllocateSparePage() {
  SparePage = static_cast<Page>(TakeBlock("SparePage", PageBytes));
}

void ClearPage(int colour, Page page) {
  std::memset(page, static_cast<std::uint8_t>(colour), PageBytes);
  BlockBytes += PageBytes;
}

void CopyPage(Page source, Page destination) {
  if (destination == DisplayPage) BeforeFlip();
  std::memcpy(destination, source, PageBytes);
  BlockBytes += PageBytes;
  if (destination == DisplayPage) AfterFlip();
}

void MoveBytes(const std::uint8_t* source, std::uint8_t* destination, std::size_t count) {
  std::memmove(destination, source, count);
  BlockBytes += count;
}

std::uint64_t BlockBytesMoved() {
  return BlockBytes;
}

void ReportPageAccess(const char* operation, int x, int y) {
  std::fprintf(stderr, "bowaluret: %s(%d, %d) lies outside the page\n", operation, x, y);
  std::abort();
}
