#include "typing_test/testsorvan.h"

#include <cstdio>
#include <cstring>

#include "base/run_meter.h"
#include "base/scope_exit.h"
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "progress/run_log.h"
#include "ui/getkey.h"
#include "ui/section_file.h"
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
int32_t Sorvantest::count;
int16_t Sorvantest::error_count;

namespace {

constexpr int kMaxText = 20000;
constexpr unsigned char kEnd = '^';

bool IsLead(unsigned char b) { return b >= 0xA0; }
bool IsWide(int key) { return key >= 0xA0 && key <= 0xFF; }

// Typed line of the page being entered, position for position.
unsigned char str[100];

// The section number of the article loaded last, for the history.
int loaded_article = 0;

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

// The line being typed: its text row and the place in it.
struct TypedLine {
  int row;
  int po_x;
};

// How the keys at one position of the text ended.
enum class Typed { Entered, SteppedBack, Left };

void Blank(const TypedLine& t, int cells) {
  for (int k = 0; k < cells; ++k)
    hanzi.WriteEnglish(Sorvantest::WinLeft + t.po_x + k, t.row, Sorvantest::CharColor2,
                       Sorvantest::CharBkColor, ' ');
}

// Steps back over the last entry, taking back its count and error share; a
// skipped space of the text counts for nothing. The entry stays on the
// screen until the next cursor is drawn over it.
void StepBack(TypedLine* t) {
  Blank(*t, 2);  // the cursor
  const int n = IsLead(str[t->po_x - 1]) ? 2 : 1;
  t->po_x -= n;
  Sorvantest::text_point -= n;
  const unsigned char* text = Sorvantest::text_point;
  if (*text == ' ') return;
  Sorvantest::count -= n;
  if (std::memcmp(str + t->po_x, text, n) != 0) {
    Sorvantest::error_count -= n;
    TakeBackError(text, n);
  }
}

// Reads the next key at a position `cells` wide into *key (Entered), unless
// the position ends first: Esc leaves the line (its cursor blanked),
// Backspace steps back over the last entry when there is one. F1 at a
// Chinese position shows the expected character's code and reads on.
Typed NextKey(TypedLine* t, int cells, int* key) {
  for (;;) {
    const int k = GetSorvanKey();
    if (k == KEY_ESC) {
      Blank(*t, cells);
      return Typed::Left;
    }
    if (k == KEY_BACKSPACE) {
      if (t->po_x == 0) continue;  // a finished line cannot be reopened
      StepBack(t);
      return Typed::SteppedBack;
    }
    if (k == KEY_F1 && cells == 2) {
      const unsigned char* text = Sorvantest::text_point;
      unsigned char expected[3] = {text[0], text[1], 0};
      NoteHint(expected, 2);
      trademarke();
      PromptSorvan(expected, "※该字的Sorvan是");
      trademarke();
      continue;
    }
    *key = k;
    return Typed::Entered;
  }
}

// Judges what was entered at the position (`n` bytes: a Chinese character
// or one ASCII byte), draws it and moves on.
void Enter(TypedLine* t, const unsigned char* entered, int n) {
  const int col = Sorvantest::WinLeft + t->po_x;
  const unsigned char* text = Sorvantest::text_point;
  const bool right = std::memcmp(entered, text, n) == 0;
  const int colour = right ? Sorvantest::CharColor2 : Sorvantest::CharColor3;
  const int bk = right ? Sorvantest::CharBkColor : 0;
  if (n == 2)
    hanzi.WriteChinese(col, t->row, colour, bk, entered[0], entered[1]);
  else
    hanzi.WriteEnglish(col, t->row, colour, bk, entered[0]);
  if (right) {
    Sound::WarnSound();
  } else {
    Sorvantest::error_count += n;
    NoteError(text, n);
  }
  std::memcpy(str + t->po_x, entered, n);
  Sorvantest::count += n;
  Sorvantest::text_point += n;
  t->po_x += n;
}

// One position of the text, `n` bytes wide: the cursor, then keys until a
// Chinese character (the two latest keys both 0xA0..0xFF) or an ASCII byte
// (0x21..0x9F) is entered; other keys are dropped.
Typed TypePosition(TypedLine* t, int n) {
  const int col = Sorvantest::WinLeft + t->po_x;
  const int cursor_colour = Sorvantest::CharColor2, bk = Sorvantest::CharBkColor;
  if (n == 2)
    hanzi.WriteChinese(col, t->row, cursor_colour, bk, 0xA1, 0xF8);  // ▲
  else
    hanzi.WriteEnglish(col, t->row, cursor_colour, bk, 0x1E);
  int key1 = 0, key2 = 0;
  for (;;) {
    int k = 0;
    const Typed got = NextKey(t, n, &k);
    if (got != Typed::Entered) return got;
    key1 = key2;
    key2 = k;
    if (n == 2 ? (IsWide(key1) && IsWide(key2)) : (k >= 0x21 && k <= 0x9F)) break;
  }
  const unsigned char entered[2] = {static_cast<unsigned char>(n == 2 ? key1 : key2),
                                    static_cast<unsigned char>(key2)};
  Enter(t, entered, n);
  return Typed::Entered;
}

// The scores of a test by the clock now.
struct Scores {
  long timett;
  long speed;
  double accuracy;
  int16_t cj;  // the effective speed
};

Scores ScoresNow(const RunMeter& meter) {
  struct time now;
  gettime(&now);
  Scores s;
  s.timett = meter.SecondsTo(now);
  const long count = Sorvantest::count, error_count = Sorvantest::error_count;
  s.speed = meter.Speed(count, s.timett);
  s.accuracy = count == 0 ? 0.0 : (count - error_count) * 100.0 / count;
  s.cj = static_cast<int16_t>(meter.Speed(count - error_count, s.timett));
  return s;
}

RunFigures FiguresOf(const Scores& s) {
  RunFigures f;
  f.seconds = s.timett;
  f.count = Sorvantest::count;
  f.speed = s.speed;
  char accuracy[32];
  std::snprintf(accuracy, sizeof accuracy, "%5.2f", s.accuracy);
  f.accuracy = accuracy + std::strspn(accuracy, " ");
  f.effective_speed = s.cj;
  f.article = loaded_article;
  return f;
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
    exit(1);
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
  loaded_article = 0;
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
  loaded_article = random(art_num);
  int len = LoadSection(text_fp, loaded_article, text_buff, kMaxText);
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
  TypedLine typed{WinTop + 2 * line + 1, 0};
  for (;;) {
    const unsigned char b = *text_point;
    if (b == kEnd) return 0;
    if (b == '\r') {
      text_point += 2;
      return 0;
    }
    if (b == ' ') {
      // The learner does not type spaces: nothing is drawn or counted.
      str[typed.po_x++] = ' ';
      ++text_point;
    } else if (TypePosition(&typed, IsLead(b) ? 2 : 1) == Typed::Left) {
      return 1;
    }
    if (typed.po_x >= WinWide - 1) return 0;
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
  struct time start;
  gettime(&start);
  const RunMeter meter(start, 30);  // bytes, two to a character
  RunLog run_log(RunKind::Article, user.name, meter, [&] { return FiguresOf(ScoresNow(meter)); });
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
  const Scores scores = ScoresNow(meter);
  run_log.Finish(FiguresOf(scores));
  const long speed = scores.speed;
  const double accuracy = scores.accuracy;
  const int16_t cj = scores.cj;
  user.RaiseBest(&User::zhcs, cj);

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
