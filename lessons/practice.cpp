// The run shared by the three drills: clock, practice window, pages, speed,
// record and result window.

#include "lessons/practice.h"

#include <cstdio>

#include "base/run_meter.h"
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/getkey.h"

namespace sv {

namespace {
constexpr int16_t kMaxRecord = 32767;
}  // namespace

const Prac_para Practice::prac_para[4] = {
    {6, 5, 70, 1, 0, 0},
    {6, 10, 70, 15, 0, 9},
    {6, 10, 80, 1, 0, 0},
    {6, 10, 70, 15, 0, 9},
};
Window Practice::prac_win;

void Practice::Reset() {
  prac_win = Window();
  Prac_dz::level = 0;
}

void Practice::Init() {
  randomize();
  const Prac_para& p = prac_para[graph_driver.graph_driver];
  left = p.left;
  top = p.top;
  wide = p.wide;
  CharBkColor = p.CharBkColor;
  CharColor1 = p.CharColor1;
  CharColor2 = p.CharColor2;
}

void Practice::DrawMarker(int column) {
  hanzi.WriteChinese(column, top + 1, static_cast<unsigned char>(CharColor2),
                     static_cast<unsigned char>(CharBkColor), 0xA1, 0xF8);
}

bool Practice::AwaitCharacter(unsigned char first, unsigned char second,
                              const unsigned char* hint, const char* label) {
  // Accepted when the composer's last two results are the character's two
  // bytes, wherever the commit that brought them started.
  int previous = 256;
  int lead = -1;  // the first byte of an entered character, while its second is due
  const unsigned char expected[2] = {first, second};
  for (;;) {
    int key = GetSorvanKey();
    if (key == KEY_ESC) {
      hanzi.WriteChar(' ');
      hanzi.WriteChar(' ');
      return false;
    }
    if (key == KEY_F1) {
      NoteHint(expected, 2);
      trademarke();
      PromptSorvan(hint, label);
      trademarke();
      lead = -1;
    } else if (previous == first && key == second) {
      return true;
    } else if (key >= 0xA0 && key <= 0xFF) {
      // A whole character that is not the expected one was entered.
      if (lead < 0) {
        lead = key;
      } else {
        NoteError(expected, 2);
        lead = -1;
      }
    } else {
      lead = -1;
    }
    previous = key;
  }
}

RunMeter Practice::BeginRun(const PracticeTexts& texts) {
  count = 0;
  struct time start;
  gettime(&start);
  const RunMeter meter(start, texts.factor);
  Init();
  LoadWeak(texts.kind);
  prac_win.Init((left - 1) * 8, graph_screen.CharTop + (top - 2) * 18, wide * 8,
                graph_screen.CharHigh * 4, texts.win_title);
  prac_win.Open();
  return meter;
}

RunFigures Practice::Measure(const RunMeter& meter) const {
  struct time now;
  gettime(&now);
  RunFigures f;
  f.seconds = meter.SecondsTo(now);
  f.count = count;
  f.speed = meter.Speed(count, f.seconds);
  return f;
}

void Practice::EndRun(const PracticeTexts& texts, const RunMeter& meter, RunLog& run_log) {
  prac_win.Close();
  RunFigures figures = Measure(meter);
  const long cj = figures.speed;
  figures.speed = static_cast<int>(cj);  // as the result line shows it
  run_log.Finish(figures);

  Window result;
  result.Init(160, graph_screen.CharTop + top * 18, 320, 72, texts.result_title);
  result.Open();
  result.Clear(1, 15);

  char str[81];
  std::snprintf(str, sizeof str, texts.result_line, static_cast<int>(cj));
  // The record field is 16 bits wide; a speed beyond it keeps the largest.
  int16_t speed = cj > kMaxRecord ? kMaxRecord : static_cast<int16_t>(cj);
  user.RaiseBest(texts.record, speed);

  result.Text(0, 12, 0, 15, str);
  result.Text(0, 42, CharColor2, 15, "按任意键继续。");
  GetKey();
  result.Close();
}

}  // namespace sv
