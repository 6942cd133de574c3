// Framed, titled windows, filled screen regions and the plane-mask reset.
#pragma once

namespace sv {

struct Wincolor {
  int title;
  int title_bk;
};

class Window {
 public:
  int left = 0;
  int top = 0;
  int wide = 0;
  int high = 0;
  unsigned char title[81] = {0};

  static const Wincolor color[4];

  void Init(int x, int y, int w, int h, const char* t);
  void Open();
  void Close();
  void Clear(int mode, int fill_color);
  // Text drawn literally at pixel offset (x, y) from the body's corner.
  void Text(int x, int y, int c, int bc, const char* t);
};

void ClearBox(int x1, int y1, int x2, int y2, int mode, int color);
void ClearReg();

}  // namespace sv
