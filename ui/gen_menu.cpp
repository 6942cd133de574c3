// A framed, scrolling pop-up list of equal-length entries.
#include "ui/gen_menu.h"

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

// Runs a modal pick list: Init sets geometry, entries and the preselected index, then Play draws
// the frame and loops on keys until Enter returns the index or Esc returns -1. The state is id,
// the highlighted entry, and begin, the entry in the top row; drawing takes the highlighted row as
// id - begin. Moves inside the view repaint two rows, while scrolling repaints every visible row
// through SetMenu. The width is static, so the latest Init sets it for all menus.
int Gen_menu::wide = 0;
int Gen_menu::high = 18;
const int Gen_menu::edge_color[4] = {0, 12, 0, 12};

void Gen_menu::Init(int x, int y, const char* const* menu_point, int n, int s, int w, int i) {
  left = x;
  top = y;
  menu_group = menu_point;
  num = n;
  size = s;
  wide = w;
  id = i;
  // With s = 5 and i = 7, begin is 3 and the highlight lands in row 4, the last.
  begin = i <= s - 1 ? 0 : i - s + 1;  // a preselected entry shows in the bottom row
}

int Gen_menu::Play() {
  // left is a 1-based text column of 8 pixels, while top is already in pixels.
  const int px = (left - 1) * 8;
  const int h = size * high;
  ClearBox(px, top, px + wide * 8 - 1, top + h - 1, 1, 14);
  setcolor(edge_color[graph_driver.graph_driver]);
  rectangle(px - 1, top - 1, px + wide * 8, top + h);
  setcolor(12);
  for (int d = 1; d <= 2; ++d) rectangle(px - 1 - d, top - 1 - d, px + wide * 8 + d, top + h + d);
  SetMenu();
  for (;;) {
    const int key = GetKey();
    switch (key) {
      case KEY_ENTER:
        return id;
      case KEY_ESC:
        return -1;
      case KEY_UP:
        if (id > 0) {
          if (id - 1 < begin) {
            --id;
            --begin;
            SetMenu();
          } else {
            // Restores the old row to normal colours; this must precede the change of id, which
            // picks the row.
            SetMenuItem();
            --id;
            ClearMenuItem();
          }
        }
        break;
      case KEY_DOWN:
        if (id < num - 1) {
          if (id + 1 - begin >= size) {
            ++id;
            ++begin;
            SetMenu();
          } else {
            SetMenuItem();
            ++id;
            ClearMenuItem();
          }
        }
        break;
      default:
        PageKey(key);
        break;
    }
  }
}

void Gen_menu::PageKey(int key) {
  // A page moves highlight and view together, so the highlight keeps its
  // row, until the view reaches an end of the list.
  switch (key) {
    case KEY_PGUP:
      // With size 5, id 12 and begin 10 become 7 and 5, so the highlight stays in row 2.
      JumpTo(id - size, begin - size);
      break;
    case KEY_PGDN:
      JumpTo(id + size, begin + size);
      break;
    case KEY_HOME:
      JumpTo(0, 0);
      break;
    case KEY_END:
      JumpTo(num - 1, num - size);
      break;
    default:
      break;
  }
}

void Gen_menu::JumpTo(int to, int view_begin) {
  if (num <= 0) return;
  // A list shorter than the window never scrolls, so End's negative num - size is clamped to 0.
  const int last_begin = num > size ? num - size : 0;
  to = to < 0 ? 0 : to > num - 1 ? num - 1 : to;
  view_begin = view_begin < 0 ? 0 : view_begin > last_begin ? last_begin : view_begin;
  // The highlight stays in view whatever the view's clamp did.
  if (to < view_begin) view_begin = to;
  if (to >= view_begin + size) view_begin = to - size + 1;
  if (view_begin != begin) {
    id = to;
    begin = view_begin;
    SetMenu();
  } else if (to != id) {
    SetMenuItem();
    id = to;
    ClearMenuItem();
  }
}

void Gen_menu::SetMenu() {
  for (int k = 0; k < size && begin + k < num; ++k) {
    if (begin + k == id)
      WriteMenuItem(k, 14, 5);
    else
      WriteMenuItem(k, 0, 14);
  }
}

// i is a row of the view, not an entry index.
void Gen_menu::WriteMenuItem(int i, int c, int bc) {
  hanzi.PutString(static_cast<unsigned>(left), static_cast<unsigned>(top + i * high),
                  static_cast<unsigned char>(c), static_cast<unsigned char>(bc), "%s",
                  menu_group[begin + i]);
}

void Gen_menu::SetMenuItem() { WriteMenuItem(id - begin, 0, 14); }

void Gen_menu::ClearMenuItem() { WriteMenuItem(id - begin, 14, 5); }

}  // namespace sv
