// The main screen's menu bar with its pull-down menus. All state is static,
// so the bar comes back where the learner left it after every command.
#include "ui/menu.h"

#include "base/scope_exit.h"
#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/window.h"

namespace sv {

// Draws a bar of heads with pull-down boxes and turns keystrokes into a command number. Init
// paints the frame and the unselected heads; Play then holds a save-under buffer while _Play runs
// the key loop, which returns a command only on Enter. The open flag, the current head and each
// head's current item outlive the call, so the next Play starts from them. Opening a box copies
// the pixels beneath it into the buffer and closing puts them back, so the two must pair up under
// the same head.
int Menu::status = 0;
int Menu::num = 7;
int Menu::id = 0;
unsigned char* Menu::image_buf = nullptr;

// With locate >= 0, locate and num pick a run of sub_menu and id is the highlighted item's index.
// With locate -1 there is no box, and id is itself the command returned, here 22.
Menu_group Menu::menu_group[7] = {
    {"教程", 0, 7, 0},      {"练习", 7, 3, 0},  {"测试", 10, 2, 0}, {"用户管理", 12, 5, 0},
    {"选项", 17, 2, 0},     {"帮助", 19, 2, 0}, {"退出", -1, 0, 22},
};

// Here id is the command returned. The runs must stay contiguous and match locate and num above:
// head 3 has 12 and 5, so it owns entries 12 to 16.
Menu_group Menu::sub_menu[21] = {
    {"概述                ", -1, 0, 1},  {"基本概念            ", -1, 0, 2},
    {"字元布局            ", -1, 0, 3},  {"拆字规则            ", -1, 0, 4},
    {"单字取码            ", -1, 0, 5},  {"词组取码            ", -1, 0, 6},
    {"拆字示例            ", -1, 0, 7},  {"字元练习            ", -1, 0, 8},
    {"单字练习            ", -1, 0, 9},  {"词组练习            ", -1, 0, 10},
    {"综合测试            ", -1, 0, 11}, {"自由测试            ", -1, 0, 12},
    {"个人纪录            ", -1, 0, 13}, {"龙虎榜              ", -1, 0, 14},
    {"初始化个人纪录      ", -1, 0, 15}, {"初始化用户表        ", -1, 0, 16},
    {"重新注册            ", -1, 0, 17}, {"单字练习难度设置    ", -1, 0, 18},
    {"声音                ", -1, 0, 19}, {"使用说明            ", -1, 0, 20},
    {"版本信息            ", -1, 0, 21},
};

const int Menu::flag_color[4] = {0, 12, 0, 12};
int Menu::left = 2;
int Menu::top = 8;
int Menu::wide = 20;
int Menu::high = 18;
int Menu::step = 10;
const char* const Menu::emblem = "【Orlo】";

namespace {

// Corners of head i's pull-down box with n items.
int BoxLeft(int i) { return (Menu::left - 1) * 8 + Menu::step * 8 * i - 1; }
// The frame lies one pixel outside the text. For head 1 it runs from x = 87 to 248, around 160
// pixels of text from 88 to 247.
int BoxRight(int i) { return (Menu::left - 1) * 8 + Menu::step * 8 * i + Menu::wide * 8; }
int BoxTop() { return Menu::top + 18; }
int BoxBottom(int n) { return Menu::top + 19 + n * Menu::high; }

}  // namespace

void Menu::Reset() {
  status = 0;
  id = 0;
  // A head without a box keeps its id, since that is its command and not a position.
  for (Menu_group& head : menu_group)
    if (head.locate >= 0) head.id = 0;
}

void Menu::Init() {
  ClearReg();
  const int w = graph_screen.ScrWide, h = graph_screen.ScrHigh;
  setcolor(7);
  rectangle(0, 0, w - 1, h - 1);
  rectangle(1, 1, w - 2, h - 2);
  setcolor(0);
  rectangle(2, 2, w - 3, h - 3);
  line(2, top + 18, w - 3, top + 18);
  for (int i = 0; i < num; ++i) SetMenuHead(i, 0, 15);
  SetFlag();
}

int Menu::Play() {
  // Must hold the largest box. Seven items span y = 26 to 153, 128 rows; a longer menu or taller
  // rows need this size checked again.
  image_buf = static_cast<unsigned char*>(malloc(imagesize(0, 0, 160, 180)));
  if (image_buf == nullptr) {
    printf("Error : Memory overflow!");
    exit(1);
  }
  // The save-under goes back however the key loop ends, also when the run is
  // abandoned inside it.
  ScopeExit release([] {
    free(image_buf);
    image_buf = nullptr;
  });
  return _Play();
}

int Menu::_Play() {
  SetMenuHead(id, 15, 1);
  if (status == 1) SetSubMenu();
  for (;;) {
    Menu_group& h = menu_group[id];
    const bool has_pull_down = h.locate >= 0;
    const int key = GetKey();
    switch (key) {
      case KEY_LEFT:
      case KEY_RIGHT:
        // The old box is closed before id changes, because ClearSubMenu takes its position from
        // id. On a head without a box status stays 1, so the next head with one opens at once.
        SetMenuHead(id, 0, 15);
        if (status == 1) ClearSubMenu();
        id = key == KEY_LEFT ? (id == 0 ? num - 1 : id - 1) : (id == num - 1 ? 0 : id + 1);
        SetMenuHead(id, 15, 1);
        if (status == 1) SetSubMenu();
        break;
      case KEY_UP:
        if (has_pull_down && status == 1) {
          // Repaints the old item as normal before the index moves; ClearMenuItem then highlights
          // the new one. From item 0 of 7, Up wraps to 6.
          SetMenuItem();
          h.id = h.id == 0 ? h.num - 1 : h.id - 1;
          ClearMenuItem();
        }
        break;
      case KEY_DOWN:
        if (!has_pull_down) break;
        if (status == 1) {
          SetMenuItem();
          h.id = h.id == h.num - 1 ? 0 : h.id + 1;
          ClearMenuItem();
        } else {
          SetSubMenu();
          status = 1;
        }
        break;
      case KEY_ENTER:
        if (!has_pull_down) {
          SetMenuHead(id, 0, 15);
          return h.id;
        }
        if (status == 1) {
          SetMenuHead(id, 0, 15);
          ClearSubMenu();
          // Head 3 with item 2 gives entry 12 + 2 = 14, so command 15 is returned.
          return sub_menu[h.locate + h.id].id;  // status stays 1: it reopens
        }
        SetSubMenu();
        status = 1;
        break;
      case KEY_ESC:
        if (status == 1) {
          ClearSubMenu();
          status = 0;
        }
        break;
      default:
        break;
    }
  }
}

void Menu::SetSubMenu() {
  const Menu_group& h = menu_group[id];
  if (h.locate < 0) return;
  // Saved before anything is drawn, and including the frame, whose top edge falls on the bar's
  // line at top + 18.
  getimage(BoxLeft(id), BoxTop(), BoxRight(id), BoxBottom(h.num), image_buf);
  for (int j = 0; j < h.num; ++j) {
    if (j == h.id)
      WriteMenuItem(id, j, 15, 1);
    else
      WriteMenuItem(id, j, 0, 15);
  }
  // Writing the items may leave a plane mask set, which would spoil the frame's colour.
  ClearReg();
  setcolor(0);
  rectangle(BoxLeft(id), BoxTop(), BoxRight(id), BoxBottom(h.num));
}

void Menu::ClearSubMenu() {
  if (menu_group[id].locate < 0) return;
  // putimage writes every plane itself, whatever mask the text left.
  putimage(BoxLeft(id), BoxTop(), image_buf, COPY_PUT);
}

void Menu::SetMenuHead(int i, int c, int bc) {
  hanzi.PutString(static_cast<unsigned>(left + step * i), static_cast<unsigned>(top),
                  static_cast<unsigned char>(c), static_cast<unsigned char>(bc), "%s", menu_group[i].text);
}

void Menu::WriteMenuItem(int i, int j, int c, int bc) {
  hanzi.PutString(static_cast<unsigned>(left + step * i), static_cast<unsigned>(top + 19 + j * high),
                  static_cast<unsigned char>(c), static_cast<unsigned char>(bc), "%s",
                  sub_menu[menu_group[i].locate + j].text);
}

void Menu::SetMenuItem() {
  const Menu_group& h = menu_group[id];
  WriteMenuItem(id, h.id, 0, 15);
}

void Menu::ClearMenuItem() {
  const Menu_group& h = menu_group[id];
  WriteMenuItem(id, h.id, 15, 1);
}

void Menu::SetFlag() {
  hanzi.PutString(static_cast<unsigned>(graph_screen.MaxCol - 8), static_cast<unsigned>(top),
                  static_cast<unsigned char>(flag_color[graph_driver.graph_driver]), 15, "%s", emblem);
}

}  // namespace sv
