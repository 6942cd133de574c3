// The tutorial reader. A section file holds '#' <number> <text> '^' blocks;
// the reader loads one block whole and scrolls it line by line or by pages.
// A line runs from its first byte through the LF that ends it; every routine
// here uses that one definition, so drawing and scrolling never disagree.

#include "ui/reader.h"

#include <cstdio>

#include "base/scope_exit.h"
#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/section_file.h"

namespace sv {

namespace {
constexpr int kMaxSectionBytes = 20000;
constexpr unsigned char kEnd = '^';
constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';
}  // namespace

Window win;

const Read_para Reader::ReaderPara[4] = {
    {3, 4, 78, 9, 1, 0},
    {3, 4, 78, 17, 15, 0},
    {8, 4, 83, 17, 1, 0},
    {3, 4, 78, 23, 15, 0},
};
int Reader::WinLeft = 0;
int Reader::WinTop = 0;
int Reader::WinRight = 0;
int Reader::WinBottom = 0;
int Reader::WinWide = 0;
int Reader::WinHigh = 0;
int Reader::WinLines = 0;
int Reader::CharBkColor = 0;
int Reader::CharColor = 0;
FILE* Reader::text_fp = nullptr;
unsigned char Reader::text_buff[20001] = {kEnd};
unsigned char* Reader::text_point = Reader::text_buff;

void Reader::Reset() {
  text_buff[0] = kEnd;
  text_point = text_buff;
  win = Window();
}

void Reader::Play(int code, const char* text, const char* filename) {
  Init(graph_driver.graph_driver);
  text_fp = fopen(filename, "rb");
  if (text_fp == nullptr) {
    printf("Error: cannot open file %s", filename);
    exit(1);
  }
  // Closed however the reading ends, also when the run is abandoned in it.
  ScopeExit close_file([] {
    fclose(text_fp);
    text_fp = nullptr;
  });
  LoadText(code);

  char title[100];
  std::snprintf(title, sizeof title, "%s：↑,↓ ～ 滚动一行；PGUP,PGDN ～ 滚动一页；ESC ～ 退出",
                text);
  win.Init((WinLeft - 1) * graph_screen.CharWide,
           (WinTop - 1) * graph_screen.CharHigh + graph_screen.CharTop,
           graph_screen.CharWide * WinWide, graph_screen.CharHigh * WinHigh, title);
  win.Open();
  PlayText();
  win.Close();
}

void Reader::Init(int driver) {
  const Read_para& p = ReaderPara[driver];
  WinLeft = p.WinLeft;
  WinTop = p.WinTop;
  WinRight = p.WinRight;
  WinBottom = p.WinBottom;
  CharBkColor = p.CharBkColor;
  CharColor = p.CharColor;
  WinWide = WinRight - WinLeft + 1;
  WinHigh = WinBottom - WinTop + 1;
  WinLines = WinHigh / 2;
}

void Reader::LoadText(int code) {
  LoadSection(text_fp, code, text_buff, kMaxSectionBytes);
}

void Reader::PlayText() {
  text_point = text_buff;
  SetPage();
  for (;;) {
    int key = GetKey();
    switch (key) {
      case KEY_ESC:
        return;
      case KEY_UP:
      case KEY_DOWN: {
        // Arrow presses that piled up are applied together, with one redraw;
        // the first other key ends the run of arrows and is dropped.
        int steps = 1;
        while (bioskey(1)) {
          if (GetKey() != key) break;
          ++steps;
        }
        for (int i = 0; i < steps; ++i) {
          if (key == KEY_UP) {
            DoUp();
          } else {
            DoDown();
          }
        }
        SetPage();
        break;
      }
      case KEY_PGUP:
        for (int i = 0; i < WinHigh - 2; ++i) DoUp();
        SetPage();
        break;
      case KEY_PGDN:
        for (int i = 0; i < WinHigh - 2; ++i) DoDown();
        SetPage();
        break;
      default:
        break;
    }
  }
}

void Reader::DoUp() {
  if (text_point == text_buff) return;
  // text_point follows the LF that ends the previous line; that line starts
  // after the LF before it, or at the start of the buffer.
  unsigned char* p = text_point - 1;
  while (p > text_buff && p[-1] != kLF) --p;
  text_point = p;
}

void Reader::DoDown() {
  unsigned char* p = text_point;
  while (*p != kLF && *p != kEnd) ++p;
  if (*p == kLF) text_point = p + 1;
}

void Reader::SetPage() {
  hanzi.SetColor(static_cast<unsigned char>(CharColor));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  const unsigned char* p = text_point;
  bool ended = false;
  for (int row = 0; row < WinHigh; ++row) {
    hanzi.GotoXY(WinLeft, WinTop + row);
    int drawn = 0;
    if (!ended) {
      // `lead`: a first byte of a character has been passed on and waits for
      // its second. A character that would straddle the right edge is left
      // out, so no half of it pairs with the next row's text.
      bool lead = false;
      while (drawn < WinWide && *p != kCR && *p != kLF && *p != kEnd) {
        if (*p >= 0xA0 && !lead && drawn == WinWide - 1) break;
        lead = *p >= 0xA0 && !lead;
        hanzi.WriteChar_BW(*p++);
        ++drawn;
      }
    }
    while (drawn < WinWide) {
      hanzi.WriteChar_BW(' ');
      ++drawn;
    }
    if (!ended) {
      // A line too long for the window is cut at its edge: the rest of it,
      // through its line end, is not shown.
      while (*p != kLF && *p != kEnd) ++p;
      if (*p == kEnd) {
        ended = true;
      } else {
        ++p;
      }
    }
  }
}

}  // namespace sv
