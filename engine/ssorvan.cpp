// The composer: typed code, candidate list and paging on the prompt line,
// and the byte-by-byte delivery of a chosen candidate.
#include "engine/ssorvan.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "base/screen.h"
#include "engine/sorvan_tabl.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

const SorvanPromptLine_para SorvanPromptLine[4] = {{0}, {12}, {0}, {12}};

int prompt_line = 0;
int PromptColor = 0;
int PromptBkColor = 0;
int help_color = 0;
int sorvan_install = 0;

namespace {

constexpr int kListFirstCol = 19;
constexpr int kListLastCol = 69;
constexpr int kPageWidth = 50;
// The longest text a commit copies: the delivery buffer holds 256 bytes and
// its NUL.
constexpr int kMaxCommitBytes = 256;

unsigned char bm[6];
int bm_point = 0;
unsigned char* list_buff = nullptr;
int num = 0;
int count = 0;
int list_point = 0;
int page_num = 0;

// Delivery state of GetSorvanKey.
unsigned char thekeybuf[257];
int point = 0;

void Beep() { printf("\a"); }

constexpr int kCellRows = 18;

// What the prompt line shows, cell by cell, so that a redraw stores only the
// glyphs that change: the line is drawn on every key, nearly all of it as it
// was. Texts are queued as hanzi.PutString would draw them and drawn by
// Show(), which first checks that video memory still holds what the line
// last left there (anything may draw over it), then draws, in order, every
// glyph that is the last of the queue on a cell showing something else.
// Skipped glyphs would have stored the very bytes already there, so the
// screen ends exactly as if each text had been drawn whole.
class PromptLine {
 public:
  // Queues `text` (cut at 80 bytes, as hanzi.PutString cuts) from column `col`.
  void Put(int col, unsigned char c, unsigned char bc, const char* text) {
    const unsigned len = static_cast<unsigned>(strnlen(text, 80));
    for (unsigned i = 0; i < len;) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      Glyph g{col + static_cast<int>(i), c, bc, b, 0, false};
      if (b < 0x80) {
        i += 1;
      } else if (i + 1 < len) {
        g.second = static_cast<unsigned char>(text[i + 1]);
        g.wide = true;
        i += 2;
      } else {
        g.first = ' ';  // a lead byte without its partner
        i += 1;
      }
      queue_.push_back(g);
    }
  }

  void Show() {
    if (queue_.empty()) return;
    const int y = prompt_line;
    const int driver = graph_driver.graph_driver;
    const unsigned font = HanziGeneration();
    if (y != y_ || driver != driver_ || font != font_ ||
        (!(video_mark() == mark_) && !same_video_rows(y, kCellRows, picture_))) {
      Forget();
      y_ = y;
      driver_ = driver;
      font_ = font;
    }
    // The glyph of the queue that each cell ends with.
    int last[kCells];
    std::fill(last, last + kCells, -1);
    for (size_t i = 0; i < queue_.size(); ++i)
      for (int k = 0; k <= queue_[i].wide; ++k)
        if (Tracked(queue_[i].col + k)) last[queue_[i].col + k] = static_cast<int>(i);
    bool drew = false;
    for (size_t i = 0; i < queue_.size(); ++i) {
      const Glyph& g = queue_[i];
      bool needed = false;
      for (int k = 0; k <= g.wide; ++k) {
        const int col = g.col + k;
        needed = needed || !Tracked(col) ||
                 (last[col] == static_cast<int>(i) && !(shown_[col] == CellOf(g, k)));
      }
      if (!needed) continue;
      if (g.wide)
        hanzi._WriteChinese(static_cast<unsigned>(g.col), static_cast<unsigned>(y), g.c, g.bc,
                            g.first, g.second);
      else
        hanzi._WriteEnglish(static_cast<unsigned>(g.col), static_cast<unsigned>(y), g.c, g.bc,
                            g.first);
      for (int k = 0; k <= g.wide; ++k)
        if (Tracked(g.col + k)) shown_[g.col + k] = CellOf(g, k);
      drew = true;
    }
    queue_.clear();
    // Each glyph the planar adapters draw leaves the Map Mask on the last
    // plane: so does the line, whatever it skipped.
    if (driver == 1 || driver == 3) {
      outportb(0x3C4, 2);
      outportb(0x3C5, 0x08);
    }
    if (drew) copy_video_rows(y, kCellRows, &picture_);
    mark_ = video_mark();
  }

  // Nothing queued, and nothing known of what the line shows.
  void Reset() {
    queue_.clear();
    Forget();
  }

 private:
  void Forget() {
    for (Cell& cell : shown_) cell = Cell();
    picture_.clear();
    mark_ = VideoMark();
    y_ = -1;
  }

  static constexpr int kCells = 128;  // text columns followed; the others are always drawn

  struct Glyph {
    int col;
    unsigned char c, bc;
    unsigned char first, second;  // a single-byte code, or the two bytes of a Chinese character
    bool wide;
  };
  // What a cell shows: a single-byte glyph, or half of a Chinese one, in
  // its colours; `half` 0 for nothing known.
  struct Cell {
    unsigned char half = 0;  // 1 single-byte, 2 left half, 3 right half
    unsigned char c = 0, bc = 0, first = 0, second = 0;
    bool operator==(const Cell& o) const {
      return half == o.half && c == o.c && bc == o.bc && first == o.first && second == o.second;
    }
  };

  static bool Tracked(int col) { return col >= 1 && col < kCells; }
  static Cell CellOf(const Glyph& g, int k) {
    Cell cell;
    cell.half = static_cast<unsigned char>(g.wide ? 2 + k : 1);
    cell.c = g.c;
    cell.bc = g.bc;
    cell.first = g.first;
    cell.second = g.second;
    return cell;
  }

  std::vector<Glyph> queue_;
  Cell shown_[kCells];
  std::string picture_;  // the line's pixel rows as the last Show left them
  VideoMark mark_;        // and the screen then
  int y_ = -1;
  int driver_ = -1;
  unsigned font_ = 0;
};

PromptLine the_line;

void Put(int col, const char* text) { the_line.Put(col, PromptColor, PromptBkColor, text); }

// A formatted text on the prompt line, formatted as hanzi.PutString does.
void PutFormatted(int col, unsigned char c, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void PutFormatted(int col, unsigned char c, const char* format, ...) {
  char buf[81];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  the_line.Put(col, c, PromptBkColor, buf);
}

int CandidateLen(int offset) {
  return static_cast<int>(std::strlen(reinterpret_cast<const char*>(list_buff + offset)));
}

// Candidates from the current one that fit on one page, and their bytes.
int MeasurePage(int* bytes) {
  int width = 0;
  int n = 0;
  int p = list_point;
  while (count + n < num) {
    int len = CandidateLen(p);
    width += len + 3;
    if (width > kPageWidth) break;
    p += len + 1;
    ++n;
  }
  *bytes = p - list_point;
  return n;
}

void LookUp() {
  num = fromSORVANtoLM(bm, list_buff, kCandidateBufferSize);
  list_point = 0;
  count = 0;
}

void Commit(unsigned char* chin, int k) {
  LoadHanzi(chin, k);
  std::memset(bm, 0, 5);
  bm_point = 0;
  num = 0;
}

bool IsCodeKey(int ch) { return (ch >= 'a' && ch <= 'z') || ch == '/'; }

// The list labels its candidates 1, 2, ... 9 and 0 for the tenth (see
// ListPage), so digit d picks the candidate at (d - 1) mod 10 on the page.
int CandidateOfDigit(int ch) { return (ch - '0' + 9) % 10; }

// ',' and '.' while a code is typed: the page `find` moves to, or a beep
// at the first or last page.
int TurnPage(int (*find)()) {
  if (bm_point == 0) return 0;
  if (find())
    ListPage();
  else
    Beep();
  return 1;
}

}  // namespace

void InitSorvanPara(int driver) {
  if (driver < 0 || driver > 3) driver = 0;
  prompt_line = graph_screen.ScrHigh - 24;
  help_color = SorvanPromptLine[driver].help_color;
}

void InitSorvan() {
  ClearReg();
  if (sorvan_install == 0) {
    InitSorvanPara(graph_driver.graph_driver);
    if (!SorvanTableLoaded()) sorvan_init();
    if (list_buff == nullptr) {
      list_buff = static_cast<unsigned char*>(malloc(kCandidateBufferSize));
      if (list_buff == nullptr) {
        printf("Error:Memory overflow!");
        exit(1);
      }
    }
    sorvan_install = 1;
  }
  setcolor(0);
  line(2, prompt_line - 3, graph_screen.ScrWide - 3, prompt_line - 3);
}

void SetSorvanColor(int c, int bc) {
  PromptColor = c;
  PromptBkColor = bc;
}

int GetSorvanKey() {
  for (;;) {
    if (thekeybuf[point] != 0) return thekeybuf[point++];
    Put(3, "Sorvan: ");
    the_line.Show();
    int key = GetKey();
    point = 0;
    if (SORVAN(key, thekeybuf) == 0) return key;
  }
}

int SORVAN(int ch, unsigned char* chin) {
  chin[0] = 0;
  if (ch > 256) return 0;  // extended keys (256 + scan code) are never taken
  switch (ch) {
    case KEY_BACKSPACE:
      if (bm_point == 0) return 0;
      bm[--bm_point] = 0;
      ShowBm();
      LookUp();
      ListPage();
      return 1;
    case KEY_ENTER:
      if (bm_point == 0) return 0;
      ResetBm();
      return 1;
    case ' ':
      if (num == 0) return 0;
      Commit(chin, 0);
      return 1;
    case ',':
      return TurnPage(FindLastPage);
    case '.':
      return TurnPage(FindNextPage);
    default:
      break;
  }
  if (IsCodeKey(ch)) {
    if (bm_point < 4) {
      bm[bm_point] = static_cast<unsigned char>(ch);
      ShowBm();
      LookUp();
      ListPage();
      if (bm_point == 3) {
        if (num == 0) Beep();
        if (num == 1) {
          Commit(chin, 0);
          return 1;
        }
      }
      ++bm_point;
      return 1;
    }
    if (num != 0) Commit(chin, 0);
    std::memset(bm, 0, 5);
    bm[0] = static_cast<unsigned char>(ch);
    ShowBm();
    LookUp();
    ListPage();
    bm_point = 1;
    return 1;
  }
  if (ch >= '0' && ch <= '9') {
    if (num == 0) return 0;
    const int index = CandidateOfDigit(ch);
    if (index >= page_num || count + index >= num) return 0;
    Commit(chin, index);
    return 1;
  }
  return 0;
}

int FindNextPage() {
  int bytes = 0;
  int n = MeasurePage(&bytes);
  if (count + n >= num) return 0;
  count += n;
  list_point += bytes;
  return 1;
}

int FindLastPage() {
  if (count == 0) return 0;
  int p = list_point;
  int walked = 0;
  int width = 0;
  while (p > 0 && walked < count) {
    int start = p - 1;  // the NUL that ends the candidate before
    while (start > 0 && list_buff[start - 1] != 0) --start;
    int len = p - 1 - start;
    if (width + len + 3 > kPageWidth) break;
    width += len + 3;
    ++walked;
    p = start;
  }
  count -= walked;
  list_point = p;
  return 1;
}

void ListPage() {
  int width = 0;
  int n = 0;
  int p = list_point;
  while (count + n < num) {
    int len = CandidateLen(p);
    if (width + len + 3 > kPageWidth) break;
    int c = kListFirstCol + width;
    char label[3] = {static_cast<char>('0' + (n + 1) % 10), '.', 0};
    Put(c, label);
    Put(c + 2, reinterpret_cast<const char*>(list_buff + p));
    Put(c + 2 + len, " ");
    width += len + 3;
    p += len + 1;
    ++n;
  }
  int first_blank = kListFirstCol + width;
  if (first_blank <= kListLastCol) {
    char blanks[kListLastCol - kListFirstCol + 2];
    int k = kListLastCol - first_blank + 1;
    std::memset(blanks, ' ', k);
    blanks[k] = 0;
    Put(first_blank, blanks);
  }
  PutFormatted(graph_screen.MaxCol - 6, static_cast<unsigned char>(PromptColor), "[%4d]",
               num - count - n);
  the_line.Show();
  page_num = n;
}

void ShowBm() {
  Put(11, "    ");
  Put(11, reinterpret_cast<const char*>(bm));
  the_line.Show();
}

void ResetBm() {
  std::memset(bm, 0, 5);
  bm_point = 0;
  num = 0;
  count = 0;
  list_point = 0;
  ShowBm();
  ListPage();
}

void LoadHanzi(unsigned char* hanzi_out, int pos) {
  const unsigned char* p = list_buff + list_point;
  for (int i = 0; i < pos; ++i) p += std::strlen(reinterpret_cast<const char*>(p)) + 1;
  int n = 0;
  while (n + 2 <= kMaxCommitBytes && (p[n] & 0x80) != 0) {
    hanzi_out[n] = p[n];
    hanzi_out[n + 1] = p[n + 1];
    n += 2;
  }
  hanzi_out[n] = 0;
}

void trademarke() {
  char blanks[77];
  std::memset(blanks, ' ', 76);
  blanks[76] = 0;
  Put(3, blanks);
  the_line.Show();
}

void PromptSorvan(const unsigned char* str1, const char* text) {
  unsigned char code[10] = {0};
  int len = static_cast<int>(std::strlen(reinterpret_cast<const char*>(str1)));
  fromLMtoSORVAN(str1, len, code);
  if (code[0] == 0) return;
  PutFormatted(3, static_cast<unsigned char>(help_color), "%s [ %s ]", text,
               reinterpret_cast<const char*>(code));
  the_line.Show();
  // Wait for a key without taking it: the caller's next read gets it.
  while (bioskey(1) == 0) {
  }
}

void DropSorvanKeys() {
  thekeybuf[0] = 0;
  point = 0;
}

void ResetComposer() {
  std::memset(bm, 0, sizeof bm);
  bm_point = 0;
  num = 0;
  count = 0;
  list_point = 0;
  page_num = 0;
  std::memset(thekeybuf, 0, sizeof thekeybuf);
  point = 0;
  sorvan_install = 0;
  the_line.Reset();
  prompt_line = 0;
  PromptColor = 0;
  PromptBkColor = 0;
  help_color = 0;
}

void ResetSorvan() {
  ResetComposer();
  if (list_buff != nullptr) free(list_buff);
  list_buff = nullptr;
  UnloadSorvanTable();
}

}  // namespace sv
