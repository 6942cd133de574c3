// The menu bar: heads, pull-downs, its remembered state and its save-under.
#include <gtest/gtest.h>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace svtest {
namespace {

class MenuBar : public ::testing::Test, protected RunningSystem {
 protected:
  MenuBar() : RunningSystem(emu::Adapter::Vga) {
    PaintWhite();
    menu.Init();
  }
  // Runs Play with these keys; -1 when it was still waiting for more.
  int Play(const std::string& keys) {
    tm.Type(keys);
    try {
      return menu.Play();
    } catch (const sv::KeysExhausted&) {
      EXPECT_EQ(sv::Menu::image_buf, nullptr) << "the save-under outlived the abandoned Play";
      return -1;
    }
  }
  sv::Menu menu;
};

TEST_F(MenuBar, GivenTheMainScreenWhenTheBarIsDrawnThenItShowsTheSevenHeadsAndTheEmblem) {
  EXPECT_EQ(Screen().Lines(), U8(u8"8 2 教程\n8 12 练习\n8 22 测试\n8 32 用户管理\n8 42 选项\n8 52 帮助\n"
                          u8"8 62 退出\n8 72 【Orlo】\n"));
  EXPECT_EQ(tm.m().Pixel(0, 200), 7);
  EXPECT_EQ(tm.m().Pixel(2, 200), 0);
  EXPECT_EQ(tm.m().Pixel(300, 26), 0);  // the line under the bar
}

TEST_F(MenuBar, GivenTheEndsOfTheBarWhenMovingPastThemThenHeadsAndItemsWrapAround) {
  EXPECT_EQ(Play("{Left}{Enter}"), 22);                  // 教程 -> 退出
  EXPECT_EQ(Play("{Right}{Enter}{Up}{Enter}"), 7);       // 退出 -> 教程; 概述 -> 拆字示例
  EXPECT_EQ(Play("{Down}{Enter}"), 1);                   // reopened on 拆字示例; down wraps to 概述
  EXPECT_EQ(Play("{Left}{Left}{Down}{Enter}"), 21);      // the open state moves along: 帮助 opens
}

TEST_F(MenuBar, GivenSeveralCommandsWhenAPullDownOpensAgainThenItIsOnItsLastItem) {
  EXPECT_EQ(Play("{Right}{Down}{Down}{Enter}"), 9);      // Down opens 练习, Down again to 单字练习
  EXPECT_EQ(Play("{Left}{Down}{Right}{Enter}"), 9);      // 教程's item moved, 练习's did not
  EXPECT_EQ(Play("{Left}{Enter}"), 2);
  EXPECT_EQ(Play("{Esc}{Enter}{Enter}"), 2);             // Esc closes, Enter reopens, Enter chooses
}

TEST_F(MenuBar, GivenTheExitHeadWhenEnterThen22AndOtherKeysChangeNothing) {
  EXPECT_EQ(Play("{Left}{Up}{Down}{Esc}x{Enter}"), 22);
  EXPECT_EQ(Play("{Right}{Enter}{Left}{Up}{Down}{Esc}{Enter}"), 22);  // with a pull-down open before
}

TEST_F(MenuBar, GivenAPullDownWhenItClosesThenExactlyThePixelsItCoveredComeBack) {
  // Something a command left in the work area, under where the pull-downs open.
  sv::ClearBox(0, 27, 400, 160, 11, 5);
  sv::hanzi.PutString(3, 40, 4, 14, "%s", "work area text");
  sv::ClearReg();
  const auto before = tm.m().Frame();
  EXPECT_EQ(Play("{Enter}{Down}{Esc}{Right}{Enter}{Right}{Right}{Right}{Esc}"), -1);
  const auto after = tm.m().Frame();
  const int w = tm.m().width();
  for (int y = 26; y < 180; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(after[y * w + x], before[y * w + x]) << x << "," << y;
}

TEST_F(MenuBar, GivenNoMemoryForTheSaveUnderWhenTheBarIsPlayedThenTheProgramEndsWithStatus1) {
  sv::SetFreeMemory(1000);
  tm.Type("{Enter}");
  try {
    menu.Play();
    FAIL() << "Play went on";
  } catch (const sv::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  EXPECT_EQ(Console(), "Error : Memory overflow!");
}

TEST(MenuBarOnHercules, GivenTheWiderScreenWhenTheBarIsDrawnThenTheEmblemEndsOneColumnBeforeTheLast) {
  RunningSystem s(emu::Adapter::Hercules);
  s.PaintWhite();
  sv::Menu().Init();
  const std::string lines = s.Screen().Lines();
  EXPECT_NE(lines.find(U8(u8"8 82 【Orlo】\n")), std::string::npos) << lines;
}

}  // namespace
}  // namespace svtest
