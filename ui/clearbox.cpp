// Filled screen regions and the plane-mask reset that graphics drawing needs
// after the text writers.
#include "base/screen.h"
#include "platform/platform.h"
#include "ui/window.h"

namespace sv {

void ClearReg() {
  const int profile = graph_driver.graph_driver;
  if (profile != 1 && profile != 3) return;
  outportb(0x3C4, 2);     // sequencer index: Map Mask
  outportb(0x3C5, 0x0F);  // all four planes take writes
}

void ClearBox(int x1, int y1, int x2, int y2, int mode, int color) {
  ClearReg();
  setfillstyle(mode, color);
  bar(x1, y1, x2, y2);
}

}  // namespace sv
