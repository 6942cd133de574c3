#include "typing_test/testsorvan.h"

#include <cstdio>

#include "base/elapsed.h"
#include "base/scope_exit.h"
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "lessons/section_file.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/sound.h"
#include "ui/window.h"
#include "users/user.h"

namespace sv {

const Test_para Sorvantest::TestPara[4] = {
    {3, 4, 78, 9, 1, 0, 0, 1},
    {3, 4, 78, 17, 15, 0, 9, 15},
    {3, 4, 88, 17, 1, 0, 0, 1},
    {3, 4, 78, 23, 15, 0, 9, 15},
};

int16_t Sorvantest::WinLeft, Sorvantest::WinTop, Sorvantest::WinRight, Sorvantest::WinBottom;
int16_t Sorvantest::CharBkColor, Sorvantest::CharColor1, Sorvantest::CharColor2,
    Sorvantest::CharColor3;
int16_t Sorvantest::WinWide, Sorvantest::WinHigh, Sorvantest::WinLines;
FILE* Sorvantest::text_fp = nullptr;
unsigned char Sorvantest::text_buff[20001];
unsigned char* Sorvantest::text_point = Sorvantest::text_buff;
int16_t Sorvantest::art_len;
int16_t Sorvantest::art_num;
int16_t Sorvantest::count;
int16_t Sorvantest::error_count;

namespace {

constexpr int kMaxText = 20000;
constexpr unsigned char kEnd = '^';

bool IsLead(unsigned char b) { return b >= 0xA0; }
bool IsWide(int key) { return key >= 0xA0 && key <= 0xFF; }

// Typed line of the page being entered, position for position.
unsigned char str[100];

// A text cut at the buffer's end may stop inside a CR LF pair or a two-byte
// character; the page walkers take such units two bytes at a time and would
// step over the end mark, so an incomplete last unit is dropped.
int TrimIncompleteUnit(const unsigned char* text, int len) {
  int i = 0;
  while (i < len) {
    int unit = (text[i] == '\r' || IsLead(text[i])) ? 2 : 1;
    if (i + unit > len) return i;
    i += unit;
  }
  return len;
}

}  // namespace

void Sorvantest::Init(int driver) {
  const Test_para& p = TestPara[driver];
  WinLeft = p.WinLeft;
  WinTop = p.WinTop;
  WinRight = p.WinRight;
  WinBottom = p.WinBottom;
  CharBkColor = p.CharBkColor;
  CharColor1 = p.CharColor1;
  CharColor2 = p.CharColor2;
  CharColor3 = p.CharColor3;
  WinWide = WinRight - WinLeft + 1;
  WinHigh = WinBottom - WinTop + 1;
  WinLines = WinHigh / 2;
}

void Sorvantest::ClearPage() {
  ClearBox((WinLeft - 1) * graph_screen.CharWide,
           (WinTop - 1) * graph_screen.CharHigh + graph_screen.CharTop,
           WinRight * graph_screen.CharWide - 1,
           WinBottom * graph_screen.CharHigh + graph_screen.CharTop - 1, 1, CharBkColor);
}

void Sorvantest::InitTest() {
  ClearPage();
  text_fp = fopen("testtext.txt", "rb");
  if (text_fp == nullptr) {
    printf("Error: cannot open file testtext.txt!");
    exit(0);
  }
  art_num = 0;
  int c;
  while ((c = fgetc(text_fp)) != EOF && c != '$') {
  }
  if (c == '$') {
    int n = 0;
    if (fscanf(text_fp, "%d", &n) == 1) art_num = static_cast<int16_t>(n);
  }
}

void Sorvantest::Reset() {
  text_buff[0] = 0;
  text_point = text_buff;
  art_len = 0;
  art_num = 0;
  count = 0;
  error_count = 0;
}

void Sorvantest::CloseTest() {
  if (text_fp != nullptr) fclose(text_fp);
  text_fp = nullptr;
}

int Sorvantest::LoadText() {
  int len = LoadSection(text_fp, random(art_num), text_buff, kMaxText);
  len = TrimIncompleteUnit(text_buff, len);
  text_buff[len] = kEnd;
  art_len = static_cast<int16_t>(len);
  return len;
}

int Sorvantest::SetTextLine(int line) {
  hanzi.GotoXY(WinLeft, WinTop + 2 * line);
  int po_x = 0;
  for (;;) {
    unsigned char b = *text_point;
    if (b == kEnd) return 1;
    if (b == '\r') {
      text_point += 2;
      return 0;
    }
    if (IsLead(b)) {
      hanzi.WriteChar(b);
      hanzi.WriteChar(text_point[1]);
      text_point += 2;
      po_x += 2;
    } else {
      hanzi.WriteChar(b);
      text_point += 1;
      po_x += 1;
    }
    if (po_x >= WinWide - 1) return 0;
  }
}

int Sorvantest::SetTextPage() {
  for (int line = 0; line < WinLines; ++line) {
    if (SetTextLine(line)) return 1;
  }
  return 0;
}

int Sorvantest::GetTextLine(int line) {
  const int row = WinTop + 2 * line + 1;
  int po_x = 0;

  // Steps back over the last entry, taking back its count and error share;
  // a skipped space of the text counts for nothing.
  auto backspace = [&]() {
    hanzi.WriteEnglish(WinLeft + po_x, row, CharColor2, CharBkColor, ' ');
    hanzi.WriteEnglish(WinLeft + po_x + 1, row, CharColor2, CharBkColor, ' ');
    if (IsLead(str[po_x - 1])) {
      po_x -= 2;
      text_point -= 2;
      if (*text_point != ' ') {
        count -= 2;
        if (str[po_x] != text_point[0] || str[po_x + 1] != text_point[1]) error_count -= 2;
      }
    } else {
      po_x -= 1;
      text_point -= 1;
      if (*text_point != ' ') {
        count -= 1;
        if (str[po_x] != *text_point) error_count -= 1;
      }
    }
  };

  for (;;) {
    unsigned char b = *text_point;
    if (b == kEnd) return 0;
    if (b == ' ') {
      str[po_x] = ' ';
      ++text_point;
      ++po_x;
    } else if (b == '\r') {
      text_point += 2;
      return 0;
    } else if (IsLead(b)) {
      const int col = WinLeft + po_x;
      hanzi.WriteChinese(col, row, CharColor2, CharBkColor, 0xA1, 0xF8);
      int key1 = 0;
      int key2 = 0;
      bool stepped_back = false;
      for (;;) {
        int k = GetSorvanKey();
        if (k == KEY_ESC) {
          hanzi.WriteEnglish(col, row, CharColor2, CharBkColor, ' ');
          hanzi.WriteEnglish(col + 1, row, CharColor2, CharBkColor, ' ');
          return 1;
        }
        if (k == KEY_F1) {
          unsigned char expected[3] = {text_point[0], text_point[1], 0};
          trademarke();
          PromptSorvan(expected, "※该字的Sorvan是");
          trademarke();
          continue;
        }
        if (k == KEY_BACKSPACE) {
          if (po_x > 0) {
            backspace();
            stepped_back = true;
            break;
          }
          continue;
        }
        key1 = key2;
        key2 = k;
        if (IsWide(key1) && IsWide(key2)) break;
      }
      if (!stepped_back) {
        if (key1 == text_point[0] && key2 == text_point[1]) {
          hanzi.WriteChinese(col, row, CharColor2, CharBkColor, key1, key2);
          Sound::WarnSound();
        } else {
          hanzi.WriteChinese(col, row, CharColor3, 0, key1, key2);
          error_count += 2;
        }
        str[po_x] = static_cast<unsigned char>(key1);
        str[po_x + 1] = static_cast<unsigned char>(key2);
        count += 2;
        text_point += 2;
        po_x += 2;
      }
    } else {
      const int col = WinLeft + po_x;
      hanzi.WriteEnglish(col, row, CharColor2, CharBkColor, 0x1E);
      int k = 0;
      bool stepped_back = false;
      for (;;) {
        k = GetSorvanKey();
        if (k == KEY_ESC) {
          hanzi.WriteEnglish(col, row, CharColor2, CharBkColor, ' ');
          return 1;
        }
        if (k == KEY_BACKSPACE) {
          if (po_x > 0) {
            backspace();
            stepped_back = true;
            break;
          }
          continue;
        }
        if (k >= 0x21 && k <= 0x9F) break;
      }
      if (!stepped_back) {
        if (k == b) {
          hanzi.WriteEnglish(col, row, CharColor2, CharBkColor, static_cast<unsigned char>(k));
          Sound::WarnSound();
        } else {
          hanzi.WriteEnglish(col, row, CharColor3, 0, static_cast<unsigned char>(k));
          error_count += 1;
        }
        str[po_x] = static_cast<unsigned char>(k);
        count += 1;
        text_point += 1;
        po_x += 1;
      }
    }
    if (po_x >= WinWide - 1) return 0;
  }
}

int Sorvantest::GetTextPage() {
  for (int line = 0; line < WinLines; ++line) {
    if (GetTextLine(line)) return 1;
  }
  return 0;
}

int Sorvantest::PlayText() {
  count = 0;
  error_count = 0;
  struct time time1, time2;
  gettime(&time1);
  unsigned char* point1 = text_buff;
  int bool1 = 0;
  int bool2 = 0;
  while (bool1 == 0 && bool2 == 0) {
    text_point = point1;
    ClearPage();
    hanzi.SetColor(CharColor1);
    hanzi.SetBkColor(CharBkColor);
    bool1 = SetTextPage();
    unsigned char* point2 = text_point;
    text_point = point1;
    hanzi.SetColor(CharColor2);
    hanzi.SetBkColor(CharBkColor);
    bool2 = GetTextPage();
    point1 = point2;
  }
  gettime(&time2);
  const long timett = ElapsedSeconds(time1, time2);

  const long speed = timett == 0 ? 0 : count * 30L / timett;
  const double accuracy = count == 0 ? 0.0 : (count - error_count) * 100.0 / count;
  const int16_t cj = static_cast<int16_t>(timett == 0 ? 0 : (count - error_count) * 30L / timett);
  if (cj > user.zhcs) user.zhcs = cj;

  Window res;
  OpenResultWindow(res);
  char line[81];
  snprintf(line, sizeof line, "您的速度是每分钟 %ld 个汉字", speed);
  res.Text(0, 0, 0, 15, line);
  snprintf(line, sizeof line, "您的正确率为 %5.2f％", accuracy);
  res.Text(0, 18, 0, 15, line);
  snprintf(line, sizeof line, "您的有效速度为 %d 个汉字", cj);
  res.Text(0, 36, 0, 15, line);
  res.Text(0, 54, CharColor2, 15, "再进行一次测试(Y/N)?");
  return AskRepeat(res);
}

void Sorvantest::OpenResultWindow(Window& res) {
  res.Init(160, WinBottom * 18 + graph_screen.CharTop - 80, 320, 72, "测试成绩");
  res.Open();
  res.Clear(1, 15);
}

int Sorvantest::AskRepeat(Window& res) {
  int key = GetKey();
  res.Close();
  return (key == 'Y' || key == 'y') ? 'y' : key;
}

void Sorvantest::TestSorvan() {
  Init(graph_driver.graph_driver);
  InitTest();
  // The article file is closed however the series ends, also when the run is
  // abandoned inside it.
  ScopeExit close_articles([this] { CloseTest(); });
  Window test_win;  // stays open for the whole series
  test_win.Init((WinLeft - 1) * graph_screen.CharWide,
                (WinTop - 1) * graph_screen.CharHigh + graph_screen.CharTop,
                graph_screen.CharWide * WinWide, graph_screen.CharHigh * WinHigh,
                "综合测试：  F1 ～ 帮助；ESC ～ 退出");
  test_win.Open();
  int answer;
  do {
    art_len = static_cast<int16_t>(LoadText());
    answer = PlayText();
  } while (answer == 'y');
  test_win.Close();
}

}  // namespace sv
