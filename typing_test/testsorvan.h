// The comprehensive test on a stored article.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "ui/window.h"

namespace sv {

struct Test_para {
  int16_t WinLeft, WinTop, WinRight, WinBottom, CharBkColor, CharColor1, CharColor2, CharColor3;
};

class Sorvantest {
 public:
  static const Test_para TestPara[4];
  static int16_t WinLeft, WinTop, WinRight, WinBottom;
  static int16_t CharBkColor, CharColor1, CharColor2, CharColor3;
  static int16_t WinWide, WinHigh, WinLines;
  static FILE* text_fp;
  static unsigned char text_buff[20001];
  static unsigned char* text_point;
  static int16_t art_len;
  static int16_t art_num;
  // 32 bits: a free test may run past what 16 bits hold.
  static int32_t count;
  static int16_t error_count;

  // The tests as a fresh run finds them: no article loaded, nothing counted.
  // Part of the run-wide reset (shell/run_state.h).
  static void Reset();

  void TestSorvan();
  void Init(int driver);
  void InitTest();
  void CloseTest();
  int LoadText();
  int PlayText();
  int SetTextPage();
  int GetTextPage();
  int SetTextLine(int line);
  int GetTextLine(int line);
  void ClearPage();

 protected:
  // The result window of both tests, and the repeat question's answer:
  // 'y' for Y or y, the key itself otherwise.
  static void OpenResultWindow(Window& res);
  static int AskRepeat(Window& res);
};

}  // namespace sv
