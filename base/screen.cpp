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

void Driver::Init(int old_driver) {
  switch (old_driver) {
    case 1: graph_driver = 0; break;
    case 3: graph_driver = 1; break;
    case 7: graph_driver = 2; break;
    case 9: graph_driver = 3; break;
    default: break;  // other adapters keep the profile in force
  }
}

void Screen::Init(int driver) {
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
