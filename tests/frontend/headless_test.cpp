#include "frontend/headless/headless_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "frontend/headless/key_script.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using Kind = frontend::ScriptEvent::Kind;
using svtest::ReadFile;

TEST(KeyScriptStream, GivenTextInPiecesWhenCutThenUnfinishedTokensWait) {
  const struct {
    const char* text;
    size_t cut;
  } cases[] = {
      {"abc", 3},     {"ab{sh", 2},       {"a{", 1},          {"{{", 2},
      {"{{{", 2},     {"{Enter}x", 8},    {"x{wait 5", 1},    {"{bad\nq", 6},
  };
  for (const auto& c : cases) EXPECT_EQ(frontend::KeyScript::CompletePrefix(c.text), c.cut) << c.text;
}

TEST(KeyScriptStream, GivenATokenSplitAcrossWritesWhenStreamedThenItArrivesWhole) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  frontend::KeyScript script;
  script.Stream(fds[0]);
  ASSERT_EQ(write(fds[1], "a{sh", 4), 4);
  ASSERT_TRUE(script.Peek());
  EXPECT_EQ(script.Peek()->key.ascii, 'a');
  script.Pop();
  ASSERT_EQ(write(fds[1], "ot x}{Enter}", 12), 12);
  ASSERT_TRUE(script.Peek());
  EXPECT_EQ(script.Peek()->kind, Kind::Shot);
  EXPECT_EQ(script.Peek()->name, "x");
  script.Pop();
  ASSERT_TRUE(script.Peek());
  EXPECT_EQ(script.Peek()->key.ascii, 13);
  script.Pop();
  close(fds[1]);
  EXPECT_EQ(script.Peek(), nullptr);
  close(fds[0]);
}

class HeadlessHost : public ::testing::Test {
 protected:
  void SetUp() override { sv::SetMachine(&machine_); }
  void TearDown() override { sv::SetMachine(nullptr); }
  frontend::HeadlessHost Host(const std::string& text, std::FILE* log = nullptr) {
    std::string error;
    EXPECT_TRUE(script_.LoadText(text, &error)) << error;
    frontend::HeadlessConfig config;
    config.key_ms = 250;
    config.shots_dir = dir_.path();
    config.tone_log = log;
    return frontend::HeadlessHost(machine_, script_, config);
  }

  pcm::Machine machine_{pcm::Adapter::Cga};
  frontend::KeyScript script_;
  svtest::TempDir dir_;
};

TEST_F(HeadlessHost, GivenScriptWhenSystemAsksForKeysThenTokensRunFirstAndClockAdvances) {
  frontend::HeadlessHost host = Host("{wait 1000}a{shot s}{F1}");
  const uint32_t start = machine_.hundredths_of_day();

  host.WaitForKey();
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  EXPECT_EQ(machine_.PopKey().ascii, 'a');
  EXPECT_EQ(machine_.hundredths_of_day() - start, 125u);  // 1000 ms waited + one key
  EXPECT_FALSE(std::filesystem::exists(dir_.File("s.png")));

  // The shot is a pause: a poll finds no key and leaves the shot for the wait.
  host.PollKeys();
  EXPECT_FALSE(machine_.KeyWaiting());
  EXPECT_FALSE(std::filesystem::exists(dir_.File("s.png")));
  EXPECT_EQ(machine_.hundredths_of_day() - start, 125u);
  host.WaitForKey();
  EXPECT_TRUE(std::filesystem::exists(dir_.File("s.png")));
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  const pcm::KeyStroke f1 = machine_.PopKey();
  EXPECT_EQ(f1.ascii, 0);
  EXPECT_EQ(f1.scan, 0x3B);
  EXPECT_EQ(machine_.hundredths_of_day() - start, 150u);

  // At the script's end a poll finds nothing; only a wait ends the run.
  host.PollKeys();
  EXPECT_FALSE(machine_.KeyWaiting());
  EXPECT_THROW(host.WaitForKey(), sv::KeysExhausted);
}

TEST_F(HeadlessHost, GivenKeysWrittenTogetherWhenPolledThenEachPollFindsTheNextKeyAndStopsAtAToken) {
  frontend::HeadlessHost host = Host("ab{dump}c");
  host.WaitForKey();
  EXPECT_EQ(machine_.PopKey().ascii, 'a');
  host.PollKeys();
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  host.PollKeys();  // a key already waiting: nothing more is taken
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  EXPECT_EQ(machine_.PopKey().ascii, 'b');
  testing::internal::CaptureStdout();
  host.PollKeys();
  EXPECT_FALSE(machine_.KeyWaiting());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a poll ran the dump";
}

TEST_F(HeadlessHost, GivenShotOfTwoColourScreenThenPngIsBlackAndWhiteAtScreenSize) {
  machine_.SetGraphicsMode(true);
  machine_.SetPixel(0, 0, 1);
  frontend::HeadlessHost host = Host("");
  ASSERT_TRUE(host.Shot("bw"));
  const std::string png = ReadFile(dir_.File("bw.png"));
  ASSERT_GT(png.size(), 33u + 12u + 6u);
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint8_t>(png[at + 1]) << 16 | static_cast<uint8_t>(png[at + 2]) << 8 |
           static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 200u);
  EXPECT_EQ(png.substr(37, 4), "PLTE");
  EXPECT_EQ(png.substr(41, 6), std::string("\0\0\0\xFF\xFF\xFF", 6));
}

TEST_F(HeadlessHost, GivenTonesAndBellsThenToneLogHasOneLineEach) {
  const std::string log_path = dir_.File("tones.log");
  std::FILE* log = std::fopen(log_path.c_str(), "w");
  ASSERT_TRUE(log);
  frontend::HeadlessHost host = Host("", log);
  pcm::Tone tone;
  tone.frequency_hz = 1000;
  tone.divisor = 1192;
  tone.steps = 40;
  host.OnTone(tone);
  host.OnBell();
  std::fclose(log);
  EXPECT_EQ(ReadFile(log_path), "1000 1192 40\nBEL\n");
}

}  // namespace
