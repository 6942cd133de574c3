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
  // How many times the text area has been drawn since start-up; lets a caller
  // see that piled-up arrow keys cost a single redraw.
  static unsigned long pages_drawn;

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
