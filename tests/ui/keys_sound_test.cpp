// Key codes and speaker tones.
#include <gtest/gtest.h>

#include <iterator>

#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "ui/getkey.h"
#include "ui/sound.h"

namespace svtest {
namespace {

// An extended key arrives as a zero character plus a scan code, and the test expects 256 + scan
// code: Up has scan code 72, so 328; Ctrl+2 has 3, so 259. Keys with a character of their own,
// such as a (97) and Esc (27), keep it.
TEST(GetKey, GivenExtendedKeysWhenReadThenTheyFoldInto256PlusTheScanCode) {
  TestMachine tm(emu::Adapter::Vga);
  tm.Type("a{Up}{Ctrl+2}{Esc}{F1}{PgDn}");
  for (int expected : {97, 328, 259, 27, 315, 337}) EXPECT_EQ(sv::GetKey(), expected);
}

TEST(Sound, GivenAFrequencyWhenSoundedThenTheDivisorIsProgrammedAndTheGateRestored) {
  TestMachine tm(emu::Adapter::Vga);
  // The whole port byte is saved, since bits 0 and 1 of 0x61 gate the speaker and the rest must
  // survive a tone too.
  const unsigned char gate = sv::inportb(0x61);
  sv::Sound::GenSound(100, 9);
  sv::Sound::GenSound(4900, 9);
  ASSERT_EQ(tm.m().tones().size(), 2u);
  // Fits 1192500 / frequency with the fraction dropped: 4900 Hz gives 243.4, hence 243 below.
  EXPECT_EQ(tm.m().tones()[0].divisor, 11925u);
  EXPECT_EQ(tm.m().tones()[0].steps, 9u);
  EXPECT_EQ(tm.m().tones()[1].divisor, 243u);
  EXPECT_FALSE(tm.m().SpeakerOn());
  EXPECT_EQ(sv::inportb(0x61), gate);
}

TEST(Sound, GivenEitherSoundOptionWhenWarningThen49TonesSweepOnlyWithSoundOn) {
  TestMachine tm(emu::Adapter::Vga);
  // The silent call has to come first, because the empty tone list and untouched timer can only be
  // seen before a sweep.
  sv::Sound::WarnSound();  // sound is off at the start of a run
  EXPECT_TRUE(tm.m().tones().empty());
  EXPECT_EQ(tm.m().timer_divisor(), 0u);  // the timer was never programmed
  sv::Sound::turn = 1;
  sv::Sound::WarnSound();
  // 100 Hz to 4900 Hz in steps of 100 Hz.
  const unsigned kDivisors[] = {
      11925, 5962, 3975, 2981, 2385, 1987, 1703, 1490, 1325, 1192, 1084, 993, 917,
      851,   795,  745,  701,  662,  627,  596,  567,  542,  518,  496,  477, 458,
      441,   425,  411,  397,  384,  372,  361,  350,  340,  331,  322,  313, 305,
      298,   290,  283,  277,  271,  265,  259,  253,  248,  243};
  // ASSERT stops here on a short sweep, so the loop never indexes past the recorded tones.
  ASSERT_EQ(tm.m().tones().size(), std::size(kDivisors));
  for (size_t k = 0; k < std::size(kDivisors); ++k) {
    EXPECT_EQ(tm.m().tones()[k].divisor, kDivisors[k]) << k;
    EXPECT_EQ(tm.m().tones()[k].steps, 9u) << k;
  }
}

}  // namespace
}  // namespace svtest
