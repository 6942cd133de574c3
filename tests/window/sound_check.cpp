// The window's speaker, heard: SDL's disk audio driver writes what the sound
// card would play to a file, which is read back as a square wave. Runs in
// real time (the speaker follows the wall clock), so it is an e2e test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frontend/sdl/sdl_host.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "ui/sound.h"

namespace {

struct HalfWave {
  int level;   // the sample value, +-amplitude
  int length;  // in samples
};

std::vector<HalfWave> HalfWaves(const std::vector<int16_t>& s) {
  std::vector<HalfWave> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && s[j] == s[i]) ++j;
    out.push_back({s[i], static_cast<int>(j - i)});
    i = j;
  }
  return out;
}

// The frequencies of the runs of at least `min_waves` half-waves of one
// length at `amplitude`, in the order they sound.
std::vector<int> Tones(const std::vector<HalfWave>& waves, int amplitude, int rate, int min_waves) {
  std::vector<int> hz;
  for (size_t i = 0; i < waves.size();) {
    size_t j = i;
    long samples = 0;
    while (j < waves.size() && std::abs(waves[j].level) == amplitude &&
           std::abs(waves[j].length - waves[i].length) <= 1) {
      samples += waves[j].length;
      ++j;
    }
    if (j - i >= static_cast<size_t>(min_waves)) {
      const int f = static_cast<int>(rate * static_cast<long>(j - i) / (2 * samples));
      if (hz.empty() || std::abs(hz.back() - f) > f / 20) hz.push_back(f);
      i = j;
    } else {
      ++i;
    }
  }
  return hz;
}

bool HaveDiskAudio() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    if (std::strcmp(SDL_GetAudioDriver(i), "disk") == 0) return true;
  return false;
}

TEST(WindowSound, GivenASoundCardThenTheSweepRisesAndTheBellRingsAtEightHundredHertz) {
  if (!HaveDiskAudio()) GTEST_SKIP() << "this SDL has no disk audio driver";
  svtest::TempDir dir;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", dir.File("speaker.raw").c_str(), 1);
  svtest::TestMachine tm(pcm::Adapter::Vga);
  std::string error;
  std::unique_ptr<frontend::SdlHost> host = frontend::SdlHost::Open(tm.m(), &error);
  ASSERT_TRUE(host) << error;
  tm.m().set_host(host.get());

  sv::Sound::turn = 1;
  sv::Sound::WarnSound();
  sv::Sound::turn = 0;
  host->OnBell();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  tm.m().set_host(nullptr);
  host.reset();

  std::ifstream in(dir.File("speaker.raw"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  ASSERT_GT(samples.size(), 44100u / 4) << "a quarter second of sound was not played";

  const std::vector<HalfWave> waves = HalfWaves(samples);
  // The sweep climbs from 100 Hz to 4900 Hz in 49 tones of 2.25 ms each,
  // played back to back: the low ones are too short for whole waves, as on
  // the PC's speaker; from about 1100 Hz the steps are heard one after the other.
  const std::vector<int> sweep = Tones(waves, 5000, 44100, 6);
  // Neighbouring tones above 2 kHz differ by less than a sample in their
  // half-waves, and a busy machine may leave short silences between tones,
  // so the number of steps told apart here varies and stays well below 49.
  ASSERT_GE(sweep.size(), 6u) << "the sweep's steps are not heard";
  for (size_t i = 1; i < sweep.size(); ++i) EXPECT_GT(sweep[i], sweep[i - 1]) << "step " << i;
  EXPECT_LE(sweep.front(), 1500);
  // The top steps are read to within about 100 Hz (a 4 kHz half-wave is 5.5
  // samples), and on a busy machine a gap may cut the last ones too short to
  // be told apart: the highest heard is well above 3.5 kHz all the same.
  EXPECT_GE(sweep.back(), 3500);
  const std::vector<int> bell = Tones(waves, 4000, 44100, 50);
  ASSERT_EQ(bell.size(), 1u) << "the bell is not heard once";
  EXPECT_NEAR(bell[0], 800, 20);
}

}  // namespace
