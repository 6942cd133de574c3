// The system's main: start-up, log-in and the command loop.
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "lessons/practice.h"
#include "lessons/set.h"
#include "platform/platform.h"
#include "progress/run_log.h"
#include "shell/live_figures.h"
#include "shell/startup.h"
#include "typing_test/testfree.h"
#include "typing_test/testsorvan.h"
#include "ui/menu.h"
#include "ui/reader.h"
#include "ui/window.h"
#include "ui/yes_no.h"
#include "users/user.h"

namespace sv {

// Brings up the graphics, shows the splash, logs a learner in, then serves menu commands until the
// exit command returns. Each pass takes an id from the menu and offers it to HelpFor first. A
// tutorial id opens a Reader; the others go to the switch. The flag turns true only after the
// first log-in succeeds, and RunSystem reads it to decide whether an interrupted run has a record
// to save.
bool user_logged_in = false;

void ResetLogIn() { user_logged_in = false; }

namespace {

// White screen, prompt line and menu bar: the main screen after a log-in.
void DrawMainScreen(Menu& menu) {
  ClearBox(0, 0, graph_screen.ScrWide - 1, graph_screen.ScrHigh - 1, 1, 15);
  InitSorvan();
  SetSorvanColor(0, 15);
  menu.Init();
}

struct HelpSection {
  int section;
  const char* title;
};

// Commands 1-7, 20 and 21 open a section of the tutorial.
bool HelpFor(int id, HelpSection* out) {
  static const HelpSection kHelp[] = {
      {0, "简介"},     {1, "基本概念"}, {2, "字元布局"}, {3, "拆字规则"}, {4, "单字取码"},
      {5, "词组取码"}, {6, "拆字示例"}, {7, "使用说明"}, {8, "版本信息"},
  };
  if (id >= 1 && id <= 7) {
    *out = kHelp[id - 1];
    return true;
  }
  // The two ranges share one table: ids 1 to 7 use indexes 0 to 6, and 20 and 21 continue at 7 and
  // 8, so 20 gives 使用说明. Ids 8 to 19 belong to the switch.
  if (id == 20 || id == 21) {
    *out = kHelp[id - 13];
    return true;
  }
  return false;
}

}  // namespace

int SystemMain() {
  int driver = 0;
  int mode = 0;
  Menu menu;

  detectgraph(&driver, &mode);
  initgraph(&driver, &mode, "bgi");
  graph_driver.Init(driver);
  graph_screen.Init(graph_driver.graph_driver);
  face();
  ShowStartNotices();
  randomize();
  if (user.Init() == 0) {
    closegraph();
    return 0;
  }
  PublishLearner(user.name);
  user_logged_in = true;
  DrawMainScreen(menu);

  for (;;) {
    const int id = menu.Play();
    HelpSection help;
    if (HelpFor(id, &help)) {
      Reader reader;
      reader.Play(help.section, help.title, "help.hlp");
      continue;
    }
    switch (id) {
      case 8: {
        Prac_zy prac_zy;
        prac_zy.Play();
        break;
      }
      case 9: {
        Prac_dz prac_dz;
        prac_dz.Play();
        break;
      }
      case 10: {
        Prac_cz prac_cz;
        prac_cz.Play();
        break;
      }
      case 11: {
        Sorvantest _test;
        _test.TestSorvan();
        break;
      }
      case 12: {
        Testfree _test;
        _test.Play();
        break;
      }
      case 13: user.Show(); break;
      case 14: user.List(); break;
      // A pull-down reopens at its last item, so one Enter too many would
      // reach these: they ask first.
      case 15:
        if (AskYesNo("初始化个人纪录", "您的五项纪录将全部清零。", "确实要清零吗(Y/N)?")) {
          user.ClearUnit();
          LogRecordsCleared(user.name);
        }
        break;
      case 16:
        if (AskYesNo("初始化用户表", "所有用户的纪录将全部删除。", "确实要删除吗(Y/N)?"))
          user.ClearUsers();
        break;
      case 17:
        // The outgoing learner's results are saved before anyone else logs
        // in; Esc keeps them logged in.
        user.Save();
        ClearReg();
        cleardevice();
        if (user.Init()) PublishLearner(user.name);
        DrawMainScreen(menu);
        break;
      case 18: {
        Set set1;
        set1.Level();
        break;
      }
      case 19: {
        Set set2;
        set2.Sound();
        break;
      }
      case 22:
        user.Save();
        closegraph();
        return 0;
      default: break;
    }
  }
}

}  // namespace sv
