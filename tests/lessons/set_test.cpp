// The option dialogs: sound and the single-character practice level.
#include <gtest/gtest.h>

#include "lessons/practice.h"
#include "lessons/set.h"
#include "tests/support/running_system.h"
#include "ui/sound.h"

namespace svtest {
namespace {

using OptionDialogs = SystemTest;

struct SoundCase {
  int turn_before;
  const char* keys;
  int turn_after;
  size_t tones;  // the sample sweep is 49 tones
};

TEST_F(OptionDialogs, GivenTheSoundDialogThenTheChoiceIsStoredAndSoundOnPlaysTheSweep) {
  const SoundCase cases[] = {
      {1, "{Esc}", 1, 49},          // Esc with sound on still plays the sample
      {1, "{Up}{Enter}", 0, 0},     // 关闭 plays nothing
      {0, "{Down}{Enter}", 1, 49},  // 打开
      {0, "{Esc}", 0, 0},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.keys);
    sv::Sound::turn = c.turn_before;
    const size_t before = tm.m().tones().size();
    tm.Type(c.keys);
    sv::Set().Sound();
    EXPECT_EQ(sv::Sound::turn, c.turn_after);
    EXPECT_EQ(tm.m().tones().size() - before, c.tones);
  }
  ASSERT_GE(tm.m().tones().size(), 49u);
  EXPECT_EQ(tm.m().tones().back().divisor, 243u);  // the sweep ends at 4900 Hz
}

TEST_F(OptionDialogs, GivenTheLevelDialogThenTheChosenSetIsStored) {
  const struct {
    int before;
    const char* keys;
    int after;
  } cases[] = {{0, "{Down}{Enter}", 1}, {1, "{Esc}", 1}, {1, "{Up}{Enter}", 0}, {0, "{Enter}", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    sv::Prac_dz::level = c.before;
    tm.Type(c.keys);
    sv::Set().Level();
    EXPECT_EQ(sv::Prac_dz::level, c.after);
  }
  EXPECT_EQ(tm.m().tones().size(), 0u);
}

}  // namespace
}  // namespace svtest
