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
#include <optional>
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

// A window whose speaker plays into a file of the disk audio driver.
class WindowSound : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDiskAudio()) GTEST_SKIP() << "this SDL has no disk audio driver";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    PlayInto("speaker.raw");
    tm_.emplace(emu::Adapter::Vga);
    std::string error;
    host_ = frontend::SdlHost::Open(tm_->m(), &error);
    ASSERT_TRUE(host_) << error;
    tm_->m().set_host(host_.get());
  }
  void TearDown() override { Close(); }
  void Close() {
    if (tm_) tm_->m().set_host(nullptr);
    host_.reset();
  }
  // The file the next opening of the audio device writes.
  void PlayInto(const std::string& name) {
    setenv("SDL_DISKAUDIOFILE", dir_.File(name).c_str(), 1);
  }
  std::vector<int16_t> Heard(const std::string& name) const {
    std::ifstream in(dir_.File(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

  svtest::TempDir dir_;
  std::optional<svtest::TestMachine> tm_;
  std::unique_ptr<frontend::SdlHost> host_;
};

TEST_F(WindowSound, GivenASoundCardThenTheSweepRisesAndTheBellRingsAtEightHundredHertz) {
  sv::Sound::turn = 1;
  sv::Sound::WarnSound();
  sv::Sound::turn = 0;
  host_->OnBell();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Close();

  const std::vector<int16_t> samples = Heard("speaker.raw");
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

// An open audio device plays on (silence too) and wakes its thread all the
// time: while the system waits, the speaker closes a second after its last
// sound, the wait sleeping until then, and opens again for the next sound.
TEST_F(WindowSound, GivenASoundPlayedWhenTheSystemWaitsThenTheSpeakerClosesAfterItAndOpensForTheNext) {
  auto push_x = [] {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_X;
    SDL_PushEvent(&e);
  };
  push_x();  // the window's own first events go with it
  EXPECT_EQ(sv::getch(), 'x');

  sv::Sound::turn = 1;
  sv::Sound::WarnSound();
  sv::Sound::turn = 0;
  // The learner reads for two seconds before the next key.
  int rounds = 0;
  host_->set_idle_hook([&] { ++rounds; });
  std::thread typist([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    push_x();
  });
  EXPECT_EQ(sv::getch(), 'x');
  typist.join();
  // Once at the start, once to close the device, and for the audio device's
  // own events (devices added).
  EXPECT_LE(rounds, 4) << "the wait woke more often than the speaker needed";
  const size_t played = Heard("speaker.raw").size();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_GT(played, 0u);
  EXPECT_EQ(Heard("speaker.raw").size(), played) << "the device still plays";

  PlayInto("again.raw");
  host_->OnBell();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Close();
  const std::vector<int> bell = Tones(HalfWaves(Heard("again.raw")), 4000, 44100, 50);
  ASSERT_EQ(bell.size(), 1u) << "the bell after the rest is not heard";
  EXPECT_NEAR(bell[0], 800, 20);
}

}  // namespace
