// Key codes and speaker tones.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "ui/getkey.h"
#include "ui/sound.h"

namespace svtest {
namespace {

TEST(GetKey, FoldsExtendedKeysInto256PlusTheScanCode) {
  TestMachine tm(pcm::Adapter::Vga);
  tm.Type("a{Up}{Ctrl+2}{Esc}{F1}{PgDn}");
  for (int expected : {97, 328, 259, 27, 315, 337}) EXPECT_EQ(sv::GetKey(), expected);
}

TEST(Sound, GenSoundProgramsTheDivisorAndRestoresTheGate) {
  TestMachine tm(pcm::Adapter::Vga);
  const unsigned char gate = sv::inportb(0x61);
  sv::Sound::GenSound(100, 9);
  sv::Sound::GenSound(4900, 9);
  ASSERT_EQ(tm.m().tones().size(), 2u);
  EXPECT_EQ(tm.m().tones()[0].divisor, 11925u);
  EXPECT_EQ(tm.m().tones()[0].steps, 9u);
  EXPECT_EQ(tm.m().tones()[1].divisor, 243u);
  EXPECT_FALSE(tm.m().SpeakerOn());
  EXPECT_EQ(sv::inportb(0x61), gate);
}

TEST(Sound, WarnSoundSweeps49TonesOnlyWhenSoundIsOn) {
  TestMachine tm(pcm::Adapter::Vga);
  sv::Sound::WarnSound();  // sound is off at the start of a run
  EXPECT_TRUE(tm.m().tones().empty());
  EXPECT_EQ(tm.m().timer_divisor(), 0u);  // the timer was never programmed
  sv::Sound::turn = 1;
  sv::Sound::WarnSound();
  ASSERT_EQ(tm.m().tones().size(), 49u);
  for (unsigned k = 0; k < 49; ++k) {
    EXPECT_EQ(tm.m().tones()[k].divisor, 1192576u / (100 * (k + 1)));
    EXPECT_EQ(tm.m().tones()[k].steps, 9u);
  }
}

}  // namespace
}  // namespace svtest
