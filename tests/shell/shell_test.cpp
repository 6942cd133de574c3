// The spine: splash screen, start-up, the command loop's user commands and
// the start-up sequence's ways of ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "shell/startup.h"
#include "tests/support/failing_disk.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/user_record.h"
#include "tests/support/utf8.h"
#include "ui/menu.h"
#include "ui/sound.h"
#include "users/user.h"

namespace svtest {
namespace {

class Splash : public ::testing::TestWithParam<emu::Adapter>, protected RunningSystem {
 protected:
  Splash() : RunningSystem(GetParam(), kAllBuiltData) {}
};

TEST_P(Splash, GivenAnyProfileThenTheSplashLinesSitTwentyRowsApartInTheBody) {
  EXPECT_THROW(sv::face(), sv::KeysExhausted);  // it waits for a key
  const ScreenText screen = Screen();

  // Where the first line starts on CGA, EGA, Hercules and VGA.
  static constexpr struct {
    int y, x;
  } kFirst[] = {{42, 22}, {117, 22}, {116, 27}, {182, 22}};
  const int y = kFirst[static_cast<int>(GetParam())].y;
  const int x = kFirst[static_cast<int>(GetParam())].x;
  const std::string expected[] = {"Sorvan", U8(u8"Sorvan发明人: 林嘉禾"),
                                  U8(u8"软件设计:"), U8(u8"按任意键继续......")};
  const int rows[] = {0, 1, 2, 5};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(screen.Shows(y + 20 * rows[i], x, expected[i]))
        << "line " << rows[i] << ":\n" << screen.dump();
}

INSTANTIATE_TEST_SUITE_P(Adapters, Splash, ::testing::ValuesIn(AllAdapters()), AdapterParamName);

// Ends the run as a closed window does once the keys are used up.
class CloseWhenIdle : public emu::MachineHost {
 public:
  void WaitForKey() override { throw sv::WindowClosed{}; }
};

using StartUp = SystemTest;

// Key scripts through the menu bar, from its first state.
const char kClearUnit[] = "{Right}{Right}{Right}{Enter}{Down}{Down}{Enter}y";  // 15, answered Y
const char kExitFromUsers[] = "{Right}{Right}{Right}{Enter}";                 // 22

TEST_F(StartUp, GivenEscInTheUserListAtStartUpThenTheProgramEndsWithStatusZero) {
  dir.Write("user.tst", Rec("A", 1));
  tm.Type("x{Esc}");
  const sv::RunResult r = sv::RunSystem();
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.ended_by_exit);
  EXPECT_FALSE(r.window_closed);
  EXPECT_FALSE(tm.m().graphics_mode());
  EXPECT_FALSE(sv::user_logged_in);
  EXPECT_FALSE(sv::HanziConstructed());
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1));
}

TEST_F(StartUp, GivenAResetRecordWhenTheLearnerExitsThenTheRecordIsSavedAndGraphicsLeft) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
  tm.Type(std::string("x{Down}{Enter}") + kClearUnit + kExitFromUsers);
  const sv::RunResult r = sv::RunSystem();
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(tm.m().graphics_mode());
  EXPECT_EQ(dir.Read("user.tst"), Rec("A") + Rec("B", 2));
}

// The resets ask first, and only Y goes ahead: the Enter a remembered
// pull-down item invites, Esc or N keep every record.
TEST_F(StartUp, GivenAResetAskedWhenAnsweredOtherThanYThenNoRecordChanges) {
  const std::string kToClearUsers = "{Right}{Right}{Right}{Enter}{Down}{Down}{Down}{Enter}";  // 16
  const std::string kToClearUnit = "{Right}{Right}{Right}{Enter}{Down}{Down}{Enter}";        // 15
  const struct {
    std::string to;
    const char8_t* question;
  } resets[] = {{kToClearUnit, u8"确实要清零吗(Y/N)?"}, {kToClearUsers, u8"确实要删除吗(Y/N)?"}};
  for (const auto& r : resets) {
    for (const char* answer : {"{Enter}", "{Esc}", "n", "N", " "}) {
      SCOPED_TRACE(r.to + answer);
      dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
      tm.Type("x{Down}{Enter}" + r.to);
      EXPECT_THROW(sv::RunSystem(), sv::KeysExhausted);
      sv::ConstructHanzi();
      EXPECT_TRUE(Screen().Has(U8(r.question))) << Screen().dump();
      tm.Type("x{Down}{Enter}" + r.to + answer + kExitFromUsers);
      EXPECT_EQ(sv::RunSystem().status, 0);
      EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1) + Rec("B", 2));
    }
  }
  // Y: the registry holds the current learner alone after the exit.
  tm.Type("x{Down}{Enter}" + kToClearUsers + "Y" + kExitFromUsers);
  EXPECT_EQ(sv::RunSystem().status, 0);
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1));
}

// Re-registration saves the outgoing learner's record before the list: what
// A did is in the file, whoever logs in next.
TEST_F(StartUp, GivenReRegistrationWhenAnotherLearnerLogsInThenTheFirstOnesRecordIsSaved) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
  // A resets the record; the pull-down reopens at 15, two down is 17; B.
  tm.Type(std::string("x{Down}{Enter}") + kClearUnit + "{Down}{Down}{Enter}" + "{Down}{Down}{Enter}");
  EXPECT_THROW(sv::RunSystem(), sv::KeysExhausted);
  EXPECT_EQ(UserName(), "B                   ");
  EXPECT_EQ(dir.Read("user.tst"), Rec("A") + Rec("B", 2));
}

TEST_F(StartUp, GivenReRegistrationLeftWithEscThenTheMainScreenIsBackWithTheSameLearner) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
  // Log in as B, then 用户管理 / 重新注册 and Esc in the list.
  tm.Type("x{Down}{Down}{Enter}{Right}{Right}{Right}{Enter}{Down}{Down}{Down}{Down}{Enter}{Esc}");
  EXPECT_THROW(sv::RunSystem(), sv::KeysExhausted);
  EXPECT_FALSE(sv::HanziConstructed());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sv::user.name)), "B                   ");
  EXPECT_EQ(sv::user.zylx, 2);
  // The menu bar is drawn again and the log-in backdrop is gone.
  sv::ConstructHanzi();
  const ScreenText screen = Screen();
  EXPECT_TRUE(screen.Shows(8, 2, U8(u8"教程"))) << screen.dump();
  EXPECT_FALSE(screen.Has(U8(u8"用户注册"))) << screen.dump();
  EXPECT_NE(screen.dump().find(U8(u8"重新注册")), std::string::npos) << screen.dump();  // pulled down
}

// What the host did before the start (a newer tutorial beside the learner's
// own) is said once, on a screen of its own after the splash; a key, and the
// log-in list follows on a clear screen.
TEST_F(StartUp, GivenTheHostsNoticesThenTheyAreShownAfterTheSplashBeforeTheLogInList) {
  dir.Write("user.tst", Rec("A", 1));
  const std::vector<std::string> notices = {
      "Warning: help.hlp was changed here, the new one is help.hlp.new!",
      "Warning: testtext.txt is updated, the earlier one is kept as testtext.txt.old!"};
  sv::SetStartNotices(notices);
  const char kPrompt[] = "Press any key to continue!";
  std::vector<int> rows;  // of the two lines and the prompt, at the notice
  std::string at_notice, at_list;
  KeyFeed keys(tm);
  keys.next = [&, n = 0]() mutable -> KeyGroup {
    switch (n++) {
      case 0: return KeyGroup("x");  // the splash
      case 1:
        for (const std::string& line : {notices[0], notices[1], std::string(kPrompt)})
          rows.push_back(tm.ConsoleRowShowing(line));
        return KeyGroup("{dump} ");
      case 2:
        EXPECT_EQ(tm.ConsoleRowShowing(kPrompt), -1) << "the notice stays under the log-in list";
        return KeyGroup("{dump}{Esc}");
      default: return KeyGroup();
    }
  };
  const sv::RunResult r = sv::RunSystem();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(keys.dumps.size(), 2u);
  const ScreenText notice(keys.dumps[0]), list(keys.dumps[1]);
  EXPECT_FALSE(notice.Has("Sorvan")) << notice.dump();  // the splash is gone
  EXPECT_TRUE(list.Has(U8(u8"用户注册"))) << list.dump();
  EXPECT_TRUE(list.Has("A")) << list.dump();
  EXPECT_EQ(Console(), "\n" + notices[0] + "\n" + notices[1] + "\n" + kPrompt);
}

// The host's hook runs after the splash and before the registry is read:
// the learner it puts in place (a folder read in late) is on the list, and
// its lines are shown as the notices are.
TEST_F(StartUp, GivenAHookBeforeTheRecordsThenItRunsAfterTheSplashAndBeforeTheRegistryIsRead) {
  int calls = 0;
  sv::SetBeforeRecords([&] {
    ++calls;
    dir.Write("user.tst", Rec("A", 1));
    return std::vector<std::string>{"Warning: help.hlp is updated!"};
  });
  KeyFeed keys(tm);
  for (const char* group : {"x", " ", "{dump}{Esc}", "x", "{Esc}"}) keys.Add(group);
  const sv::RunResult r = sv::RunSystem();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(keys.dumps.size(), 1u);
  const ScreenText list(keys.dumps[0]);
  EXPECT_TRUE(list.Has(U8(u8"用户注册"))) << list.dump();
  EXPECT_TRUE(list.Has("A")) << list.dump();
  EXPECT_EQ(Console(), "\nWarning: help.hlp is updated!\nPress any key to continue!");
  EXPECT_EQ(sv::RunSystem().status, 0);
  EXPECT_EQ(calls, 1) << "the hook is the one run's";
  EXPECT_EQ(keys.left(), 0u);
}

TEST_F(StartUp, GivenTheWindowClosedAfterLogInThenTheRecordIsSavedAsAtExit) {
  dir.Write("user.tst", Rec("A", 1));
  CloseWhenIdle host;
  tm.m().set_host(&host);
  tm.Type(std::string("x{Down}{Enter}") + kClearUnit);
  const sv::RunResult r = sv::RunSystem();
  tm.m().set_host(nullptr);
  EXPECT_TRUE(r.window_closed);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(sv::HanziConstructed());
  EXPECT_EQ(dir.Read("user.tst"), Rec("A"));
}

TEST_F(StartUp, GivenTheWindowClosedBeforeLogInThenNothingIsWritten) {
  dir.Write("user.tst", Rec("A", 1));
  CloseWhenIdle host;
  tm.m().set_host(&host);
  tm.Type("x");
  const sv::RunResult r = sv::RunSystem();
  tm.m().set_host(nullptr);
  EXPECT_TRUE(r.window_closed);
  EXPECT_EQ(dir.Read("user.tst"), Rec("A", 1));
}

TEST_F(StartUp, GivenAFatalErrorThenTheRunEndsWithStatus1AndALoggedInRecordIsSaved) {
  struct Case {
    const char* what;
    const char* lost;  // the file gone
    std::string keys;
    const char* message;
    std::string registry;
  };
  const Case cases[] = {
      // A logs in, resets the record and opens 教程 / 概述 with the tutorial
      // gone: the reset record is kept.
      {"after log-in", "help.hlp",
       std::string("x{Down}{Enter}") + kClearUnit + "{Left}{Left}{Left}{Enter}",
       "Error: cannot open file help.hlp", Rec("A")},
      // The code table gone: the log-in ends before anyone is logged in.
      {"before log-in", "ssorvan.dat", "x", "Error:cannot open file ssorvan.dat!", Rec("A", 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CopyBuiltData(dir.path());
    std::remove(dir.File(c.lost).c_str());
    dir.Write("user.tst", Rec("A", 1));
    const size_t console = Console().size();
    tm.Type(c.keys);
    const sv::RunResult r = sv::RunSystem();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.ended_by_exit);
    EXPECT_EQ(Console().substr(console), c.message);
    EXPECT_EQ(dir.Read("user.tst"), c.registry);
  }
}

TEST_F(StartUp, GivenARunAbandonedInTheMenuWhenTheNextRunStartsThenItFindsAFreshSystem) {
  dir.Write("user.tst", Rec("A", 1) + Rec("B", 2));
  // B logs in, turns the sound on and leaves the 用户管理 pull-down open when
  // the keys run out.
  tm.Type("x{Down}{Down}{Enter}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}{Down}{Enter}"
          "{Left}");
  EXPECT_THROW(sv::RunSystem(), sv::KeysExhausted);
  EXPECT_EQ(sv::Sound::turn, 1);
  EXPECT_EQ(sv::Menu::image_buf, nullptr);  // given back by the abandoned menu
  const size_t tones = tm.m().tones().size();
  // What a test or the last run may have left: a spent heap, a failure.
  sv::SetFreeMemory(100);
  svtest::FailWritesTo("user.tst");

  // From the bar's first state, with the heap and the disk as at start-up:
  // A logs in, resets the record, and the exit saves it.
  tm.Type(std::string("x{Down}{Enter}") + kClearUnit + kExitFromUsers);
  const sv::RunResult r = sv::RunSystem();
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.ended_by_exit);
  EXPECT_EQ(sv::Sound::turn, 0);
  EXPECT_EQ(tm.m().tones().size(), tones);  // nothing sounded with sound off
  EXPECT_EQ(dir.Read("user.tst"), Rec("A") + Rec("B", 2));
}

}  // namespace
}  // namespace svtest
