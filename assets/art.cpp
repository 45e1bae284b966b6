// Start-up of the art: the display steps, then the buffers taken and unpacked.
#include "assets/art.h"

#include "display/display.h"

void InitArt() {
  SetGraphicsMode();
  AllocateWorkPage();
  AllocateBackPage();
  AllocateSparePage();
  ClearPage(0, DisplayPage);
  ClearPage(0, WorkPage);
  ClearPage(0, BackPage);
  ClearPage(0, SparePage);
}
