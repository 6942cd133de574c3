// Framed, titled windows.
#include "ui/window.h"

#include <cstring>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"

namespace sv {

const Wincolor Window::color[4] = {{1, 0}, {15, 1}, {1, 0}, {15, 1}};

namespace {

// Text column of a title centred on the 8-pixel grid of the body.
unsigned TitleColumn(const Window& w) {
  const int n = static_cast<int>(std::strlen(reinterpret_cast<const char*>(w.title)));
  return static_cast<unsigned>((w.left + (w.wide - 8 * n) / 2) / 8 + 1);
}

}  // namespace

void Window::Init(int x, int y, int w, int h, const char* t) {
  left = x;
  top = y;
  wide = w;
  high = h;
  std::strncpy(reinterpret_cast<char*>(title), t != nullptr ? t : "", sizeof title - 1);
  title[sizeof title - 1] = '\0';
}

void Window::Open() {
  ClearReg();
  setcolor(0);
  line(left, top - 1, left + wide - 1, top - 1);
  const bool titled = title[0] != '\0';
  const int frame_top = titled ? top - 20 : top - 1;
  static const int frame_color[4] = {0, 7, 7, 0};
  for (int d = 0; d < 4; ++d) {
    setcolor(frame_color[d]);
    rectangle(left - 1 - d, frame_top - d, left + wide + d, top + high + d);
  }
  if (!titled) return;
  const Wincolor& wc = color[graph_driver.graph_driver];
  ClearBox(left, top - 19, left + wide - 1, top - 2, 1, wc.title_bk);
  hanzi.PutString(TitleColumn(*this), static_cast<unsigned>(top - 19), static_cast<unsigned char>(wc.title),
                  static_cast<unsigned char>(wc.title_bk), "%s", reinterpret_cast<const char*>(title));
}

void Window::Close() {
  // An untitled window has no title bar to turn inactive; painting one would
  // cover the frame and whatever lies above the window.
  if (title[0] == '\0') return;
  ClearBox(left, top - 19, left + wide - 1, top - 2, 1, 15);
  hanzi.PutString(TitleColumn(*this), static_cast<unsigned>(top - 19), 0, 15, "%s",
                  reinterpret_cast<const char*>(title));
}

void Window::Clear(int mode, int fill_color) {
  ClearBox(left, top, left + wide - 1, top + high - 1, mode, fill_color);
}

void Window::Text(int x, int y, int c, int bc, const char* t) {
  hanzi.PutString(static_cast<unsigned>((left + x) / 8 + 1), static_cast<unsigned>(top + y),
                  static_cast<unsigned char>(c), static_cast<unsigned char>(bc), "%s", t);
}

}  // namespace sv
