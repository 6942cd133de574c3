// Headless runs of the whole program: registration, log-in, re-registration
// and the sound option, checked on disk, in the screen dump and the tone log;
// and when a key script's pauses are seen as a learner would see them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sorvan_tabl.h"
#include "tests/support/running_system.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_machine.h"
#include "tests/support/user_record.h"
#include "tests/support/utf8.h"

namespace {

namespace fs = std::filesystem;
using svtest::ReadFile;
using svtest::Rec;
using svtest::U8;
using svtest::WriteFile;

class Learners : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("sorvan-e2e-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "data");
    svtest::CopyBuiltData(root / "data");
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs the program on the key script; the exit status, and its standard
  // output in *out.
  int Run(const std::string& keys, std::string* out = nullptr) {
    WriteFile(root / "keys.txt", keys);
    const std::string cmd = std::string(SORVAN_BINARY_DIR) + "/sorvan --headless --data-dir=" +
                            (root / "data").string() + " --keys=" + (root / "keys.txt").string() +
                            " --tone-log=" + (root / "tones.txt").string() + " > " +
                            (root / "out.txt").string() + " 2>&1";
    const int st = std::system(cmd.c_str());
    if (out) *out = ReadFile(root / "out.txt");
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string Registry() { return ReadFile(root / "data" / "user.tst"); }

  fs::path root;
};

// Menu bar scripts from its first state (head 教程, closed).
const char kToUsers[] = "{Right}{Right}{Right}{Enter}";  // 用户管理, pull-down open
const char kExitFromUsers[] = "{Right}{Right}{Right}{Enter}";

TEST_F(Learners, GivenANewLearnerWhenTypingANameWithCapitalsAndCharactersThenItIsAppended) {
  std::string error;
  ASSERT_TRUE(sv::LoadSorvanTable((root / "data" / "ssorvan.dat").c_str(), &error)) << error;
  unsigned char list[sv::kCandidateBufferSize];
  ASSERT_GT(sv::fromSORVANtoLM(reinterpret_cast<const unsigned char*>("b"), list), 0);
  const std::string hz(reinterpret_cast<const char*>(list), 2);  // GB2312 bytes

  WriteFile(root / "data" / "user.tst", Rec("OLD", 3));
  // Splash key, [新用户], "LI" and the first candidate of b, Enter; then 退出.
  EXPECT_EQ(Run("x{Enter}LIb1{Enter}{Left}{Enter}"), 0);
  EXPECT_EQ(Registry(), Rec("OLD", 3) + Rec("LI" + hz));
}

TEST_F(Learners, GivenARegistryWhenAReturningLearnerPicksTheirNameThenTheirRecordIsUsed) {
  WriteFile(root / "data" / "user.tst", Rec("A", 1) + Rec("B", 2));
  // B from the list, 初始化个人纪录 answered Y, 退出: only B's record is reset.
  EXPECT_EQ(Run(std::string("x{Down}{Down}{Enter}") + kToUsers + "{Down}{Down}{Enter}y" +
                kExitFromUsers),
            0);
  EXPECT_EQ(Registry(), Rec("A", 1) + Rec("B"));
}

TEST_F(Learners, GivenEscInTheListAtStartUpThenTheProgramEndsWithStatusZero) {
  WriteFile(root / "data" / "user.tst", Rec("A", 1));
  EXPECT_EQ(Run("x{Esc}"), 0);
  EXPECT_EQ(Registry(), Rec("A", 1));
}

TEST_F(Learners, GivenReRegistrationLeftWithEscThenAFreshMainScreenShows) {
  WriteFile(root / "data" / "user.tst", Rec("A", 1));
  std::string out;
  EXPECT_EQ(Run(std::string("x{Down}{Enter}") + kToUsers + "{Down}{Down}{Down}{Down}{Enter}{Esc}" +
                    "{dump}" + kExitFromUsers,
                &out),
            0);
  const size_t dump = out.find("--- screen");
  ASSERT_NE(dump, std::string::npos) << out;
  const svtest::ScreenText screen(out.substr(dump));
  EXPECT_TRUE(screen.Shows(8, 2, U8(u8"教程"))) << screen.dump();
  EXPECT_EQ(screen.dump().find(U8(u8"用户注册")), std::string::npos) << screen.dump();
  EXPECT_EQ(Registry(), Rec("A", 1));
}

TEST_F(Learners, GivenTheSoundDialogWhenChoosingOnThenTheSweepIsInTheToneLog) {
  WriteFile(root / "data" / "user.tst", Rec("A", 1));
  // 选项 / 声音, 打开; then 退出 (two heads to the right).
  EXPECT_EQ(Run("x{Down}{Enter}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}{Down}{Enter}"
                "{Right}{Right}{Enter}"),
            0);
  std::istringstream log(ReadFile(root / "tones.txt"));
  std::string line, last;
  int tones = 0;
  while (std::getline(log, line))
    if (!line.empty() && line != "BEL") {
      ++tones;
      last = line;
    }
  EXPECT_EQ(tones, 49);
  std::istringstream l(last);
  unsigned freq = 0, divisor = 0, steps = 0;
  l >> freq >> divisor >> steps;
  EXPECT_EQ(divisor, 243u);
  EXPECT_EQ(steps, 9u);
}

// Every {dump} of a run's output, in order.
std::vector<svtest::ScreenText> Dumps(const std::string& out) {
  std::vector<svtest::ScreenText> dumps;
  for (size_t at = out.find("--- screen"); at != std::string::npos;) {
    const size_t next = out.find("--- screen", at + 1);
    dumps.emplace_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return dumps;
}

// A poll for a key finds one only when the script's next event is a key: a
// token is the learner pausing, carried out when the system next waits.
using Polls = Learners;

// The reader takes the arrows typed together in one go and drops the first
// other key among them; a dump between the arrow and the Esc is a pause, so
// it shows the line scrolled and the Esc is then taken, not dropped.
TEST_F(Polls, GivenADumpAfterAnArrowInTheReaderThenItShowsTheScrollAndTheNextKeyIsTaken) {
  const std::string title = U8(u8"字元布局：↑,↓ ～ 滚动一行");
  // Splash key, a new learner AB, 教程 / 字元布局; at the end 退出.
  std::string out;
  EXPECT_EQ(Run("xAB{Enter}{Enter}{Down}{Down}{Enter}{dump}{Down}{dump}{Esc}{dump}"
                "{Esc}{Left}{Enter}",
                &out),
            0);
  const std::vector<svtest::ScreenText> d = Dumps(out);
  ASSERT_EQ(d.size(), 3u) << out;
  EXPECT_TRUE(d[0].Has(title)) << d[0].dump();
  EXPECT_TRUE(d[1].Has(title)) << d[1].dump();
  EXPECT_NE(d[1].Lines(), d[0].Lines()) << "the dump after Down does not show the scroll";
  EXPECT_FALSE(d[2].Has(title)) << "the Esc after the dump was dropped:\n" << d[2].dump();
  EXPECT_TRUE(d[2].Shows(63, 2, U8(u8"字元布局"))) << d[2].dump();

  // Arrows and the Esc written together: the Esc is dropped, the reader stays.
  EXPECT_EQ(Run("x{Down}{Enter}{Enter}{Down}{Down}{Enter}{Down}{Down}{Esc}{dump}"
                "{Esc}{Esc}{Left}{Enter}",
                &out),
            0);
  ASSERT_EQ(Dumps(out).size(), 1u) << out;
  EXPECT_TRUE(Dumps(out)[0].Has(title)) << Dumps(out)[0].dump();
}

// The F1 hint of a drill waits in a loop of polls: the dump after F1 shows
// the hint, the key after it is taken, and a script ending there ends the run.
TEST_F(Polls, GivenTheHintLoopOfADrillThenItWaitsAsForAKeyAndEndsWhenTheScriptDoes) {
  const std::string hint = U8(u8"※该字元的Sorvan是");
  // Splash key, a new learner AB, 练习 / 字元练习.
  const std::string to_drill = "xAB{Enter}{Right}{Enter}{Enter}";
  std::string out;
  EXPECT_EQ(Run(to_drill + "{F1}{dump}{Esc}{dump}", &out), 3);
  const std::vector<svtest::ScreenText> d = Dumps(out);
  ASSERT_EQ(d.size(), 2u) << out;
  EXPECT_TRUE(d[0].Has(hint)) << d[0].dump();
  EXPECT_TRUE(d[1].Has(U8(u8"您的速度是每分钟"))) << d[1].dump();

  EXPECT_EQ(Run(to_drill + "{F1}", &out), 3);
}

}  // namespace
