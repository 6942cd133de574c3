// The tutorial reader: one section of a section text file in a scrolling window.
#pragma once

#include "platform/platform.h"
#include "ui/window.h"

namespace sv {

struct Read_para {
  int WinLeft, WinTop, WinRight, WinBottom, CharBkColor, CharColor;
};

class Reader {
 public:
  static const Read_para ReaderPara[4];
  static int WinLeft, WinTop, WinRight, WinBottom;
  static int WinWide, WinHigh, WinLines;
  static int CharBkColor, CharColor;
  static FILE* text_fp;
  static unsigned char text_buff[20001];
  static unsigned char* text_point;

  // The reader as a fresh run finds it: no section loaded, its window never
  // opened. Part of the run-wide reset (shell/run_state.h).
  static void Reset();

  void Play(int code, const char* text, const char* filename);
  void Init(int driver);
  void LoadText(int code);
  void PlayText();
  void DoUp();
  void DoDown();
  void SetPage();
};

// The reader's window, shared by every section shown.
extern Window win;

}  // namespace sv
