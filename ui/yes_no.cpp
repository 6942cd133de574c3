#include "ui/yes_no.h"

#include "base/screen.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

namespace {

// The question in the colour the result windows give "按任意键继续。".
const int kQuestionColor[4] = {0, 9, 0, 9};

}  // namespace

bool AskYesNo(const char* title, const char* what, const char* question) {
  const int h = 72;
  Window win;
  win.Init(160, (graph_screen.ScrHigh - h) / 2 + 8, 320, h, title);
  win.Open();
  win.Clear(1, 15);
  win.Text(0, 12, 0, 15, what);
  win.Text(0, 42, kQuestionColor[graph_driver.graph_driver], 15, question);
  const int key = GetKey();
  win.Close();
  return key == 'Y' || key == 'y';
}

}  // namespace sv
