/*
 * Driver::Init turns an adapter code into a profile index, which Screen::Init then needs to copy
 * that profile's geometry from ScrPara.
 */
#include "base/screen.h"

namespace sv {

const Scr_para ScrPara[4] = {
    {640, 200, 8, 18, 0, 80, 12},
    {640, 350, 8, 18, 4, 80, 21},
    {720, 348, 8, 18, 2, 90, 21},
    {640, 480, 8, 18, 5, 80, 26},
};

Driver graph_driver;
Screen graph_screen;

void ResetDisplay() {
  graph_driver = Driver();
  graph_screen = Screen();
}

int ProfileOfAdapter(int adapter_code) {
  switch (adapter_code) {
    case 1: return 0;
    case 3: return 1;
    case 7: return 2;
    case 9: return 3;
    default: return -1;
  }
}

void Driver::Init(int old_driver) {
  const int profile = ProfileOfAdapter(old_driver);
  // Here graph_driver is the int member, which hides the global Driver.
  if (profile >= 0) graph_driver = profile;  // other adapters keep the profile in force
}

void Screen::Init(int driver) {
  // The index is used unchecked, so driver must be 0..3: 3 for VGA, not adapter code 9.
  const Scr_para& p = ScrPara[driver];
  ScrWide = p._ScrWide;
  ScrHigh = p._ScrHigh;
  CharWide = p._CharWide;
  CharHigh = p._CharHigh;
  CharTop = p._CharTop;
  MaxCol = p._MaxCol;
  MaxRaw = p._MaxRaw;
}

}  // namespace sv
