// A framed, scrolling pop-up list.
#pragma once

namespace sv {

class Gen_menu {
 public:
  int id = 0;
  // Index of the entry in the top row; Play scrolls it to keep id between begin and begin + size -
  // 1.
  int begin = 0;
  int num = 0;
  int size = 0;
  // Only the pointer is kept, so the array must outlive Play.
  const char* const* menu_group = nullptr;
  int left = 0;
  int top = 0;

  static int wide;
  static int high;
  static const int edge_color[4];

  void Init(int x, int y, const char* const* menu_point, int n, int s, int w, int i);
  int Play();
  void SetMenu();
  void WriteMenuItem(int i, int c, int bc);
  void SetMenuItem();
  void ClearMenuItem();
  // PgUp, PgDn, Home and End; any other key does nothing.
  void PageKey(int key);
  // The highlight to entry `to`, the view to start at `view_begin`, both kept
  // within the list and the highlight in view; draws only what changed.
  void JumpTo(int to, int view_begin);
};

}  // namespace sv
