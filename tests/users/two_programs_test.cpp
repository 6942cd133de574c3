// Two programs sharing one registry (two windows, a classroom's shared
// folder): each is a process of its own, registering learners, logging in
// again under names already there and saving, with pauses between keys, so
// their reads and writes of user.tst interleave in many ways.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "platform/platform.h"
#include "tests/support/failing_disk.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/user_record.h"
#include "users/registry.h"
#include "users/user.h"

namespace svtest {
namespace {

using sv::user;

constexpr int kPrograms = 2;
constexpr int kRounds = 60;

std::mt19937 pauses;

// Up to a millisecond and a half: the other program runs meanwhile.
void Pause() { ::usleep(std::uniform_int_distribution<unsigned>(0, 1500)(pauses)); }

// Keys one at a time, each after a pause.
class PausingKeys : public KeyFeed {
 public:
  explicit PausingKeys(TestMachine& tm) : KeyFeed(tm) {}
  void WaitForKey() override {
    Pause();
    KeyFeed::WaitForKey();
  }
};

std::string NameOf(int program, int round) {
  return "P" + std::to_string(program) + "-" + std::to_string(round);
}

// What the program saved last for a learner of its round.
int ResultOf(int program, int round, int saves) { return program * 1000 + round * 10 + saves; }

// One program's run: a new learner each round, saved at once; every third
// round a learner of three rounds before comes back, typing their name as
// a new learner, and must find their saved record. The number of faults
// seen, for the exit status.
int RunProgram(TestMachine& tm, int program) {
  pauses.seed(7919u * (program + 1));
  // Pauses between what was read and what is written, too.
  svtest::PauseBeforeSeeksAndWrites(Pause);
  PausingKeys keys(tm);
  int faults = 0;
  for (int round = 0; round < kRounds; ++round) {
    keys.AddEach("{Enter}" + NameOf(program, round) + "{Enter}");  // [新用户], the name
    if (user.Init() != 1 || user.zylx != 0) ++faults;
    user.zylx = static_cast<int16_t>(ResultOf(program, round, 1));
    user.Save();
    Pause();
    if (round % 3 == 2) {
      const int back = round - 2;
      keys.AddEach("{Enter}" + NameOf(program, back) + "{Enter}");
      if (user.Init() != 1 || user.zylx != ResultOf(program, back, 1)) {
        std::fprintf(stderr, "program %d: %s came back to %d\n", program,
                     NameOf(program, back).c_str(), user.zylx);
        ++faults;
      }
      user.zylx = static_cast<int16_t>(ResultOf(program, back, 2));
      user.Save();
    }
  }
  return faults;
}

class TwoPrograms : public SystemTest {};

TEST_F(TwoPrograms, GivenOneRegistryWhenTwoProgramsRegisterAndSaveThenNoRecordIsLost) {
  // A first learner, so both programs always open on the list.
  dir.Write("user.tst", Rec("SEED", 5));
  std::fflush(nullptr);
  pid_t pids[kPrograms];
  for (int p = 0; p < kPrograms; ++p) {
    pids[p] = ::fork();
    ASSERT_GE(pids[p], 0);
    if (pids[p] == 0) ::_exit(RunProgram(tm, p) == 0 ? 0 : 1);
  }
  for (int p = 0; p < kPrograms; ++p) {
    int status = 0;
    ASSERT_EQ(::waitpid(pids[p], &status, 0), pids[p]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "program " << p;
  }

  // Every learner once, with what was saved for them last.
  const std::string file = dir.Read("user.tst");
  ASSERT_EQ(file.size() % sv::kUserRecordSize, 0u);
  std::map<std::string, int> found;
  for (size_t at = 0; at < file.size(); at += sv::kUserRecordSize) {
    sv::User_unit u;
    sv::DecodeUnit(reinterpret_cast<const unsigned char*>(file.data() + at), &u);
    std::string name(reinterpret_cast<const char*>(u.name));
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_TRUE(found.emplace(name, u.zylx).second) << name << " twice";
  }
  std::map<std::string, int> expected = {{"SEED", 5}};
  for (int p = 0; p < kPrograms; ++p)
    for (int round = 0; round < kRounds; ++round) {
      const bool came_back = round % 3 == 0 && round + 2 < kRounds;
      expected[NameOf(p, round)] = ResultOf(p, round, came_back ? 2 : 1);
    }
  for (const auto& [name, value] : expected) {
    const auto it = found.find(name);
    if (it == found.end())
      ADD_FAILURE() << name << " is lost";
    else
      EXPECT_EQ(it->second, value) << name;
  }
  EXPECT_EQ(found.size(), expected.size());
}

}  // namespace
}  // namespace svtest
