// The main screen's menu bar with its pull-down menus.
#pragma once

namespace sv {

struct Menu_group {
  const char* text;
  int locate;
  int num;
  int id;
};

class Menu {
 public:
  static int status;
  static int num;
  static int id;
  static unsigned char* image_buf;
  static Menu_group menu_group[7];
  static Menu_group sub_menu[21];
  static const int flag_color[4];
  static int left;
  static int top;
  static int wide;
  static int high;
  static int step;
  static const char* const emblem;  // "【Orlo】"

  // The bar as a fresh run finds it: the first head, closed, every pull-down
  // on its first item. (The save-under is held only while Play runs.) Part
  // of the run-wide reset (shell/run_state.h).
  static void Reset();

  void Init();
  int Play();
  int _Play();
  void SetSubMenu();
  void ClearSubMenu();
  void SetMenuHead(int i, int c, int bc);
  void WriteMenuItem(int i, int j, int c, int bc);
  void SetMenuItem();
  void ClearMenuItem();
  void SetFlag();
};

}  // namespace sv
