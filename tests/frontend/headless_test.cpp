/*
 * Runs the key script reader and the headless host that plays its events into an emulated machine.
 * The KeyScriptStream tests feed scripts through pipes and temporary files, and hold the streamed
 * events and errors against those ParseKeyScript gives for the whole text. The HeadlessHost tests
 * load a script into a fixture, drive a host with WaitForKey and PollKeys, and look at the
 * machine's key queue and clock and at the output. An event is looked at with Peek, which leaves
 * it at the head, and removed with Pop.
 */
#include "frontend/headless/headless_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/headless/key_script.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using Kind = frontend::ScriptEvent::Kind;
using svtest::ReadFile;

TEST(KeyScriptStream, GivenTextInPiecesWhenCutThenUnfinishedTokensWait) {
  // `cut` is the number of leading bytes that can be parsed already. "ab{sh" gives 2, where the
  // open token begins. "{{{" also gives 2: one finished pair, then a brace that may start another
  // pair or a token. "{bad\nq" gives all 6, because a token cannot run over a line end, so waiting
  // for more text would not complete it.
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
  // One thread both writes and reads, so Peek has to hand out 'a' while "{sh" is still open. If it
  // held 'a' back until the token was finished, it would block on the empty pipe.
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
  // With the write end closed, the next read meets the end of the file. While it is open, an empty
  // pipe means only that more may come, and Peek would wait.
  close(fds[1]);
  EXPECT_EQ(script.Peek(), nullptr);
  close(fds[0]);
}

// A script file of `text` in a fresh temporary file, open for reading.
class ScriptFile {
 public:
  explicit ScriptFile(const std::string& text) {
    // An array, not a pointer to a literal, because mkstemp writes the final name over the X's.
    char name[] = "/tmp/sorvan_script_XXXXXX";
    fd_ = mkstemp(name);
    // The open descriptor keeps the unlinked file alive, so nothing is left in /tmp even when a
    // test stops early.
    unlink(name);
    EXPECT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // The write left the offset at the end; without the rewind a reader would find an empty file.
    lseek(fd_, 0, SEEK_SET);
  }
  ~ScriptFile() { close(fd_); }
  // Valid only while this object lives, since the destructor closes it.
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Compares the fields whatever the kind, so a value left over in a field that the kind does not
// use counts as a difference too.
bool SameEvent(const frontend::ScriptEvent& a, const frontend::ScriptEvent& b) {
  return a.kind == b.kind && a.key.ascii == b.key.ascii && a.key.scan == b.key.scan &&
         a.wait_ms == b.wait_ms && a.name == b.name;
}

// Long scripts, read in many pieces, tokens and lines across the cuts.
std::string LongScript(int keys) {
  std::string text;
  // The differing periods put tokens and line ends at shifting distances from each other. For i =
  // 0 all of them meet: "a{Enter}{wait 250}{shot s0}{{" and a line end, which is five events. For
  // i = 1001 the text is "n{wait 250}{shot s1001}{{".
  for (int i = 0; i < keys; ++i) {
    text += static_cast<char>('a' + i % 26);
    if (i % 97 == 0) text += "{Enter}";
    if (i % 1001 == 0) text += "{wait 250}{shot s" + std::to_string(i) + "}{{";
    if (i % 333 == 0) text += "\r\n";
  }
  return text;
}

TEST(KeyScriptStream, GivenALongScriptFileWhenStreamedThenTheSameEventsAsParsedWhole) {
  const std::string text = LongScript(30000);
  std::vector<frontend::ScriptEvent> whole;
  std::string error;
  ASSERT_TRUE(frontend::ParseKeyScript(text, &whole, &error)) << error;
  ScriptFile file(text);
  frontend::KeyScript script;
  script.Stream(file.fd());
  size_t n = 0;
  for (const frontend::ScriptEvent* e = script.Peek(); e; e = script.Peek(), ++n) {
    // Keeps whole[n] in range if streaming gives too many events; the count after the loop catches
    // too few.
    ASSERT_LT(n, whole.size());
    ASSERT_TRUE(SameEvent(*e, whole[n])) << "event " << n;
    script.Pop();
  }
  EXPECT_EQ(n, whole.size());
}

// A broken script file is found before the run, with the place the whole
// text's parse names, wherever the reads cut it.
TEST(KeyScriptStream, GivenABrokenScriptFileWhenCheckedThenTheErrorNamesItsPlace) {
  // Fills columns 1 to 5000, so a token right after it starts at column 5001, and one after an
  // extra 'x' at 5002. The column has to be carried on from one read to the next to come out
  // right.
  const std::string long_line(5000, 'a');
  const struct {
    std::string text;
    const char* where;
  } cases[] = {
      {"ab\n  {Foo}", "line 2, column 3: unknown key {Foo}"},
      {long_line + "{Foo}", "line 1, column 5001"},
      {long_line + "\n" + long_line + "x{wait 12a}", "line 2, column 5002"},
      {LongScript(20000) + "\n{Esc", "'{' without its '}'"},
      {long_line + "\t", "line 1, column 5001: control character"},
  };
  for (const auto& c : cases) {
    std::vector<frontend::ScriptEvent> events;
    std::string whole_error, error;
    ASSERT_FALSE(frontend::ParseKeyScript(c.text, &events, &whole_error));
    ScriptFile file(c.text);
    EXPECT_FALSE(frontend::KeyScript::Check(file.fd(), &error));
    EXPECT_EQ(error, whole_error);
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  ScriptFile good(LongScript(20000));
  std::string error;
  EXPECT_TRUE(frontend::KeyScript::Check(good.fd(), &error)) << error;
}

TEST(KeyScriptStream, GivenABadTokenWhenStreamedThenTheKeysBeforeItComeAndTheScriptEndsFailed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  frontend::KeyScript script;
  script.Stream(fds[0]);
  ASSERT_EQ(write(fds[1], "ab\n{Bogus}cd", 12), 12);
  std::string keys;
  // The write end is still open here, so the null that ends the loop comes from the bad token and
  // not from the end of the file.
  for (const frontend::ScriptEvent* e; (e = script.Peek()) != nullptr; script.Pop())
    keys += static_cast<char>(e->key.ascii);
  EXPECT_EQ(keys, "ab");
  EXPECT_TRUE(script.failed());
  ASSERT_EQ(write(fds[1], "ef", 2), 2);  // nothing after the fault is read
  EXPECT_EQ(script.Peek(), nullptr);
  close(fds[1]);
  close(fds[0]);
}

// Shares its name with the class under test, which is why the tests write frontend::HeadlessHost
// for the latter. The machine is installed for the sv functions before each test and taken out
// again before the fixture destroys it.
class HeadlessHost : public ::testing::Test {
 protected:
  void SetUp() override { sv::SetMachine(&machine_); }
  void TearDown() override { sv::SetMachine(nullptr); }
  frontend::HeadlessHost Host(const std::string& text, std::FILE* log = nullptr) {
    std::string error;
    EXPECT_TRUE(script_.LoadText(text, &error)) << error;
    frontend::HeadlessConfig config;
    // 250 ms is 25 hundredths on the machine's clock, the step the tests count for each key.
    config.key_ms = 250;
    config.shots_dir = dir_.path();
    config.tone_log = log;
    return frontend::HeadlessHost(machine_, script_, config);
  }

  emu::Machine machine_{emu::Adapter::Cga};
  frontend::KeyScript script_;
  svtest::TempDir dir_;
};

TEST_F(HeadlessHost, GivenScriptWhenSystemAsksForKeysThenTokensRunFirstAndClockAdvances) {
  frontend::HeadlessHost host = Host("{wait 1000}a{shot s}{F1}");
  // The clock need not start at zero, so the checks use differences from here.
  const uint32_t start = machine_.hundredths_of_day();

  // One call runs the {wait 1000} and goes on to the first key: 100 + 25 = 125 hundredths. It
  // stops there, leaving the shot behind the key undone.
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
  const emu::KeyStroke f1 = machine_.PopKey();
  EXPECT_EQ(f1.ascii, 0);
  EXPECT_EQ(f1.scan, 0x3B);
  // 125 + 25 for F1: the shot takes no time on the clock.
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
  // 'b' directly follows 'a' in the script, so a poll may take it without a wait.
  host.PollKeys();
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  host.PollKeys();  // a key already waiting: nothing more is taken
  ASSERT_EQ(machine_.KeysQueued(), 1u);
  EXPECT_EQ(machine_.PopKey().ascii, 'b');
  // {dump} is now at the head of the script. The poll must neither run it nor reach past it to
  // 'c'.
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
  // 33 bytes are the signature (8) and the IHDR chunk (25), 12 are the length, type and checksum
  // of the PLTE chunk, and 6 are its two RGB entries.
  ASSERT_GT(png.size(), 33u + 12u + 6u);
  // Goes through uint8_t because char may be signed, and a byte from 0x80 up would otherwise
  // spread its sign over the higher bits.
  auto be32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(png[at])) << 24 |
           static_cast<uint8_t>(png[at + 1]) << 16 | static_cast<uint8_t>(png[at + 2]) << 8 |
           static_cast<uint8_t>(png[at + 3]);
  };
  // IHDR data starts at 8 + 4 + 4 = 16, with the width first and the height four bytes on.
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 200u);
  EXPECT_EQ(png.substr(37, 4), "PLTE");
  // The length is given because the bytes begin with a zero, at which a plain C string would end.
  EXPECT_EQ(png.substr(41, 6), std::string("\0\0\0\xFF\xFF\xFF", 6));
}

TEST_F(HeadlessHost, GivenTonesAndBellsThenToneLogHasOneLineEach) {
  const std::string log_path = dir_.File("tones.log");
  std::FILE* log = std::fopen(log_path.c_str(), "w");
  ASSERT_TRUE(log);
  frontend::HeadlessHost host = Host("", log);
  emu::Tone tone;
  tone.frequency_hz = 1000;
  tone.divisor = 1192;
  tone.steps = 40;
  host.OnTone(tone);
  host.OnBell();
  // Flushes the buffered lines to the file before it is read back.
  std::fclose(log);
  EXPECT_EQ(ReadFile(log_path), "1000 1192 40\nBEL\n");
}

}  // namespace
