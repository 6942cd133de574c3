#include "typing_test/testfree.h"

#include <cstdint>
#include <cstdio>

#include "base/run_meter.h"
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "progress/run_log.h"
#include "ui/getkey.h"
#include "ui/window.h"
#include "users/user.h"

namespace sv {

namespace {

// Bytes entered on the row being typed, position for position.
unsigned char buf[100];

}  // namespace

void Testfree::Play() {
  // Must come before the window setup, which is sized from the fields set here.
  Sorvantest::Init(graph_driver.graph_driver);
  Window win;
  win.Init((WinLeft - 1) * graph_screen.CharWide,
           (WinTop - 1) * graph_screen.CharHigh + graph_screen.CharTop,
           graph_screen.CharWide * WinWide, graph_screen.CharHigh * WinHigh,
           "自由测试：  ESC ～ 退出");
  win.Open();
  while (_Play() == 'y') {
  }
  win.Close();
}

int Testfree::_Play() {
  int end = 0;
  count = 0;
  struct time start;
  gettime(&start);
  const RunMeter meter(start, 30);  // bytes, two to a character
  // The count and speed of the test so far, by the clock now, as the
  // history keeps them: whole, however long the test ran.
  auto measure = [&meter] {
    struct time now;
    gettime(&now);
    RunFigures f;
    f.seconds = meter.SecondsTo(now);
    f.count = count;
    f.speed = meter.Speed(count, f.seconds);
    return f;
  };
  RunLog run_log(RunKind::Free, user.name, meter, measure);
  while (end == 0) {
    Sorvantest::ClearPage();
    hanzi.SetColor(CharColor1);
    hanzi.SetBkColor(CharBkColor);
    end = GetPageFree();
  }
  const RunFigures figures = measure();
  run_log.Finish(figures);
  // The record and the result window hold 16 bits: a speed past them shows
  // as the greatest they hold, never as a wrapped negative one.
  const int16_t cj = static_cast<int16_t>(figures.speed > INT16_MAX ? INT16_MAX : figures.speed);
  user.RaiseBest(&User::zycs, cj);

  Window res;
  OpenResultWindow(res);
  char line[81];
  snprintf(line, sizeof line, "您的速度是每分钟 %d 个汉字", cj);
  res.Text(0, 12, 0, 15, line);
  res.Text(0, 42, CharColor2, 15, "再进行一次测试(Y/N)?");
  return AskRepeat(res);
}

int Testfree::GetPageFree() {
  for (int line = 0; line < WinHigh; ++line) {
    if (GetLineFree(line)) return 1;
  }
  return 0;
}

int Testfree::GetLineFree(int line) {
  const int row = WinTop + line;
  hanzi.GotoXY(WinLeft, row);
  hanzi.SetColor(CharColor1);
  hanzi.SetBkColor(CharBkColor);
  int po_x = 0;

  auto blank_cursor = [&]() {
    hanzi.WriteEnglish(WinLeft + po_x, row, CharColor1, CharBkColor, ' ');
    hanzi.WriteEnglish(WinLeft + po_x + 1, row, CharColor1, CharBkColor, ' ');
  };

  for (;;) {
    hanzi.WriteChinese(WinLeft + po_x, row, CharColor2, CharBkColor, 0xA1, 0xF6);
    int k = GetSorvanKey();
    if (k == KEY_ESC) {
      hanzi.WriteChar(' ');
      hanzi.WriteChar(' ');
      return 1;
    }
    if (k > 255) continue;
    if (k == KEY_BACKSPACE) {
      if (po_x > 0) {
        blank_cursor();
        // A last byte of 0xA0 or above belongs to a two-byte character, so both bytes are taken
        // back together. At column 0 nothing happens: a finished row cannot be reopened.
        if (buf[po_x - 1] >= 0xA0) {
          po_x -= 2;
          count -= 2;
        } else {
          po_x -= 1;
          count -= 1;
        }
        hanzi.GotoXY(WinLeft + po_x, row);
      }
      continue;
    }
    if (k == KEY_ENTER) {
      hanzi.WriteChinese(WinLeft + po_x, row, CharColor1, CharBkColor, 0xA1, 0xFD);
      return 0;
    }
    blank_cursor();
    if (k >= 0xA0) {
      // The composer hands over the second byte of a chosen character next.
      buf[po_x] = static_cast<unsigned char>(k);
      hanzi.WriteChar(static_cast<unsigned char>(k));
      int k2 = GetSorvanKey();
      buf[po_x + 1] = static_cast<unsigned char>(k2);
      hanzi.WriteChar(static_cast<unsigned char>(k2));
      po_x += 2;
      count += 2;
    } else {
      buf[po_x] = static_cast<unsigned char>(k);
      hanzi.WriteChar(static_cast<unsigned char>(k));
      po_x += 1;
      count += 1;
    }
    // Ending the row here keeps room for a two-byte character: with WinWide 76 an entry starts at
    // 74 at the latest and fills cells 74 and 75.
    if (po_x >= WinWide - 1) return 0;
  }
}

}  // namespace sv
