// The window's title every host shows, worded from the live figures.
#include <gtest/gtest.h>

#include <string>

#include "frontend/window_title.h"
#include "tests/support/utf8.h"

namespace {

using svtest::U8;

TEST(WindowTitle, GivenTheLiveFiguresThenTheTitleNamesTheLearnerTheRunItsTimeAndSpeed) {
  struct Case {
    const char8_t* learner;
    bool running;
    sv::RunKind kind;
    long seconds, speed;
    const char8_t* title;
  };
  const Case cases[] = {
      {u8"", false, sv::RunKind::Roots, 0, 0, u8"Sorvan"},
      {u8"王", false, sv::RunKind::Roots, 65, 42, u8"Sorvan - 王"},
      {u8"王", true, sv::RunKind::Roots, 65, 42, u8"Sorvan - 王 - 字元练习 1:05 - 每分钟 42 个字元"},
      {u8"王", true, sv::RunKind::Characters, 0, 0, u8"Sorvan - 王 - 单字练习 0:00 - 每分钟 0 个汉字"},
      {u8"AB", true, sv::RunKind::Words, 599, 7, u8"Sorvan - AB - 词组练习 9:59 - 每分钟 7 个汉字"},
      {u8"AB", true, sv::RunKind::Article, 3605, 31, u8"Sorvan - AB - 综合测试 1:00:05 - 每分钟 31 个汉字"},
      {u8"", true, sv::RunKind::Free, 36000, 120, u8"Sorvan - 自由测试 10:00:00 - 每分钟 120 个汉字"},
  };
  for (const Case& c : cases) {
    sv::LiveFigures f;
    f.learner = U8(c.learner);
    f.running = c.running;
    f.kind = c.kind;
    f.seconds = c.seconds;
    f.speed = c.speed;
    EXPECT_EQ(frontend::WindowTitle(f), U8(c.title));
  }
}

TEST(WindowTitle, GivenCapsLockOnThenTheTitleSaysSoAfterTheLearnerAndBeforeTheRun) {
  sv::LiveFigures f;
  EXPECT_EQ(frontend::WindowTitle(f, true), U8(u8"Sorvan - 大写锁定已打开，按 Caps Lock 关闭"));
  f.learner = U8(u8"王");
  f.running = true;
  f.seconds = 65;
  f.speed = 42;
  EXPECT_EQ(frontend::WindowTitle(f, true),
            U8(u8"Sorvan - 王 - 大写锁定已打开，按 Caps Lock 关闭 - 字元练习 1:05 - 每分钟 42 个字元"));
  EXPECT_EQ(frontend::WindowTitle(f, false), U8(u8"Sorvan - 王 - 字元练习 1:05 - 每分钟 42 个字元"));
}

// The pacer puts a changed title up at most once a second, a change of
// Caps Lock at once, and says when to look again.
TEST(TitlePacer, GivenChangesThenTheyShowAtMostOnceASecondButCapsLockAtOnce) {
  frontend::TitlePacer pacer(U8(u8"Sorvan"));
  pacer.ShownAt(10'000);
  sv::LiveFigures f;
  // Nothing new, no run: no need to look again.
  frontend::TitlePacer::Step step = pacer.Next(f, false, 10'100);
  EXPECT_FALSE(step.show);
  EXPECT_EQ(step.wait_ms, -1);
  // A learner logged in within the second waits for its end.
  f.learner = "AB";
  step = pacer.Next(f, false, 10'400);
  EXPECT_FALSE(step.show);
  EXPECT_EQ(step.wait_ms, 600);
  step = pacer.Next(f, false, 11'000);
  ASSERT_TRUE(step.show);
  EXPECT_EQ(*step.show, "Sorvan - AB");
  EXPECT_EQ(step.wait_ms, -1);
  // Caps Lock is told at once, within the second.
  step = pacer.Next(f, true, 11'100);
  ASSERT_TRUE(step.show);
  EXPECT_EQ(*step.show, U8(u8"Sorvan - AB - 大写锁定已打开，按 Caps Lock 关闭"));
  // A running drill looks again each second.
  f.running = true;
  step = pacer.Next(f, true, 11'300);
  EXPECT_FALSE(step.show);
  EXPECT_EQ(step.wait_ms, 800);
}

}  // namespace
