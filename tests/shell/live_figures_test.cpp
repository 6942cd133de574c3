// The live figures a host shows in the window's title: the learner logged
// in, and the run in progress with its seconds on the PC's clock now and its
// speed of the count taken at the system's last wait for a key.
#include <gtest/gtest.h>

#include <cstring>

#include "base/run_meter.h"
#include "platform/platform.h"
#include "progress/run_log.h"
#include "shell/live_figures.h"
#include "shell/run_state.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"

namespace svtest {
namespace {

class LiveFiguresTest : public ::testing::Test, protected RunningSystem {
 protected:
  LiveFiguresTest() : RunningSystem(emu::Adapter::Vga) {
    std::memcpy(name, "LI\xc3\xf7                ", 20);  // LI明
    sv::InstallLiveFigures();
  }
  // One wait for a key, as the system makes them.
  void WaitForAKey() {
    tm.Type("a");
    sv::getch();
  }
  // A run of `kind` started now, whose count is `count`.
  sv::RunLog Run(sv::RunKind kind, int factor) {
    struct sv::time start;
    sv::gettime(&start);
    return sv::RunLog(kind, name, sv::RunMeter(start, factor), [this] {
      sv::RunFigures f;
      f.count = count;
      return f;
    });
  }

  unsigned char name[21] = {};
  long count = 0;
};

TEST_F(LiveFiguresTest, GivenARunThenItsSpeedIsOfTheCountAtTheLastKeyWaitOverTheSecondsNow) {
  EXPECT_EQ(sv::LiveFiguresNow().learner, "");
  sv::PublishLearner(name);
  sv::RunLog run = Run(sv::RunKind::Words, 30);
  struct Step {
    unsigned advance_ms;
    long count;
    bool wait;
    long seconds, speed;
  };
  const Step steps[] = {
      {0, 0, false, 0, 0},
      {4000, 8, false, 4, 0},   // counted, but not yet taken at a wait
      {0, 8, true, 4, 60},      // 8 * 30 / 4
      {4000, 12, false, 8, 30}, // the clock moves on, the count taken stays
      {990, 12, true, 8, 45},   // hundredths do not count
  };
  for (const Step& s : steps) {
    tm.m().AdvanceMs(s.advance_ms);
    count = s.count;
    if (s.wait) WaitForAKey();
    const sv::LiveFigures f = sv::LiveFiguresNow();
    EXPECT_EQ(f.learner, U8(u8"LI明"));
    EXPECT_TRUE(f.running);
    EXPECT_EQ(f.kind, sv::RunKind::Words);
    EXPECT_EQ(f.seconds, s.seconds) << "after " << s.count;
    EXPECT_EQ(f.speed, s.speed) << "after " << s.count;
  }
  run.Finish(run.MeasureNow());
  const sv::LiveFigures f = sv::LiveFiguresNow();
  EXPECT_FALSE(f.running);
  EXPECT_EQ(f.learner, U8(u8"LI明"));
}

TEST_F(LiveFiguresTest, GivenANewRunThenNothingOfTheLastRunsCountIsShown) {
  {
    sv::RunLog first = Run(sv::RunKind::Roots, 60);
    count = 10;
    WaitForAKey();
  }
  EXPECT_FALSE(sv::LiveFiguresNow().running);  // cut short: over as well
  sv::RunLog second = Run(sv::RunKind::Characters, 60);
  tm.m().AdvanceMs(2000);
  EXPECT_EQ(sv::LiveFiguresNow().speed, 0);
  WaitForAKey();
  EXPECT_EQ(sv::LiveFiguresNow().speed, 300);
}

TEST_F(LiveFiguresTest, GivenTheRunWideResetThenNoLearnerAndNoCountIsTakenTillInstalledAgain) {
  sv::PublishLearner(name);
  sv::ResetRunState();
  EXPECT_EQ(sv::LiveFiguresNow().learner, "");
  sv::RunLog run = Run(sv::RunKind::Free, 30);
  count = 4;
  tm.m().AdvanceMs(1000);
  WaitForAKey();
  EXPECT_EQ(sv::LiveFiguresNow().speed, 0);
  sv::InstallLiveFigures();
  WaitForAKey();
  EXPECT_EQ(sv::LiveFiguresNow().speed, 120);
}

}  // namespace
}  // namespace svtest
