#include <gtest/gtest.h>

#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace {

using emu::Adapter;
using emu::Machine;

struct RecordingHost : emu::MachineHost {
  std::vector<emu::Tone> tones;
  int bells = 0;
  std::string output;
  void OnTone(const emu::Tone& t) override { tones.push_back(t); }
  void OnBell() override { ++bells; }
  void OnConsoleOutput(const std::string& s) override { output += s; }
};

// What the speaker routine does: command, divisor low and high, gate on,
// delay, gate back. The pitch the machine said it sounded while the gate was
// open.
unsigned PlayTone(Machine& m, unsigned fre, unsigned steps) {
  m.Out(0x43, 0xB6);
  const unsigned divisor = 1192576u / fre;
  m.Out(0x42, divisor & 0xFF);
  m.Out(0x42, (divisor >> 8) & 0xFF);
  const uint8_t kept = m.In(0x61);
  m.Out(0x61, kept | 3);
  EXPECT_TRUE(m.SpeakerOn());
  const unsigned sounded_hz = m.SpeakerFrequencyHz();
  m.DelaySteps(steps);
  m.Out(0x61, kept);
  EXPECT_EQ(m.SpeakerFrequencyHz(), 0u);
  return sounded_hz;
}

TEST(Speaker, GivenTimerProgrammedWhenGateOpensAndClosesThenOneToneIsRecorded) {
  const struct { unsigned fre, divisor, hz; } cases[] = {
      {100, 11925, 100}, {4900, 243, 4907}, {19, 62767, 19}};
  for (const auto& c : cases) {
    Machine m(Adapter::Vga);
    m.KeepTones(8);
    RecordingHost host;
    m.set_host(&host);
    m.Out(0x61, 0x30);  // other bits of the port are kept as written
    EXPECT_EQ(PlayTone(m, c.fre, 9), c.hz);
    EXPECT_EQ(m.In(0x61), 0x30);
    EXPECT_FALSE(m.SpeakerOn());
    ASSERT_EQ(m.tones().size(), 1u) << c.fre;
    EXPECT_EQ(m.tones()[0].divisor, c.divisor);
    EXPECT_EQ(m.tones()[0].frequency_hz, c.hz);
    EXPECT_EQ(m.tones()[0].steps, 9u);
    ASSERT_EQ(host.tones.size(), 1u);
    EXPECT_EQ(host.tones[0].divisor, c.divisor);
  }
}

TEST(Speaker, GivenGateClosedWhenDelayingThenNoToneAndNoSteps) {
  Machine m(Adapter::Ega);
  m.KeepTones(8);
  m.DelaySteps(50);
  m.Out(0x61, 0x01);  // gate without speaker data: silent
  EXPECT_EQ(m.SpeakerFrequencyHz(), 0u);
  m.DelaySteps(50);
  m.Out(0x61, 0x00);
  EXPECT_TRUE(m.tones().empty());
  PlayTone(m, 1000, 3);
  ASSERT_EQ(m.tones().size(), 1u);
  EXPECT_EQ(m.tones()[0].steps, 3u);
}

TEST(Console, GivenTextWithBellWhenWrittenThenBellCountedAndTextPassedOn) {
  Machine m(Adapter::Vga);
  m.KeepConsole(64);
  RecordingHost host;
  m.set_host(&host);
  m.ConsoleWrite("A\x07\nB");
  EXPECT_EQ(m.console_text(), "A\x07\nB");
  EXPECT_EQ(m.bells(), 1u);
  EXPECT_EQ(host.bells, 1);
  EXPECT_EQ(host.output, "A\nB");
  // Text mode: line feed starts the next line at its first column.
  EXPECT_EQ(m.TextChar(0, 0), 'A');
  EXPECT_EQ(m.TextChar(0, 1), 'B');
  EXPECT_EQ(m.TextChar(1, 0), ' ');
}

// Tones and console bytes are kept only when asked for, and only the last
// ones: a machine that runs for days holds no more than it was told to.
TEST(Keeping, GivenNothingAskedThenNothingKeptAndWhenAskedThenOnlyTheLast) {
  Machine m(Adapter::Vga);
  RecordingHost host;
  m.set_host(&host);
  PlayTone(m, 100, 1);
  m.ConsoleWrite("abc\x07");
  EXPECT_TRUE(m.tones().empty());
  EXPECT_EQ(m.console_text(), "");
  EXPECT_EQ(host.tones.size(), 1u);  // the host is told all the same
  EXPECT_EQ(host.output, "abc");
  EXPECT_EQ(m.bells(), 1u);

  m.KeepTones(2);
  m.KeepConsole(4);
  for (unsigned fre : {100u, 200u, 400u}) PlayTone(m, fre, 1);
  m.ConsoleWrite("defg");
  m.ConsoleWrite("h\x07");
  ASSERT_EQ(m.tones().size(), 2u);
  EXPECT_EQ(m.tones()[0].frequency_hz, 200u);
  EXPECT_EQ(m.tones()[1].frequency_hz, 400u);
  EXPECT_EQ(m.console_text(), "fgh\x07");

  m.KeepTones(1);  // fewer: the oldest go
  ASSERT_EQ(m.tones().size(), 1u);
  EXPECT_EQ(m.tones()[0].frequency_hz, 400u);
  m.KeepConsole(0);
  m.ConsoleWrite("x");
  EXPECT_EQ(m.console_text(), "");
  EXPECT_EQ(host.tones.size(), 4u);
}

class ConsoleInGraphics : public ::testing::TestWithParam<Adapter> {};

// The cell at text column `col`, row `row` shows `ch` in colour 15 on 0.
::testing::AssertionResult CellShows(const Machine& m, int col, int row, char ch) {
  const uint8_t* g = emu::RomGlyph(static_cast<uint8_t>(ch));
  for (int r = 0; r < 16; ++r) {
    for (int b = 0; b < 8; ++b) {
      const uint8_t want = (g[r] & (0x80 >> b)) ? 15 : 0;
      if (m.Pixel(col * 8 + b, row * 16 + r) != want)
        return ::testing::AssertionFailure() << "'" << ch << "' differs at glyph row " << r << " bit " << b;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_P(ConsoleInGraphics, GivenGraphicsModeWhenWrittenThenGlyphsDrawnAsTeletype) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  m.Out(0x3C4, 2);
  m.Out(0x3C5, 0x08);  // a text routine left one plane enabled
  m.ConsoleWrite("Hi\r\nX\n");
  EXPECT_TRUE(CellShows(m, 0, 0, 'H'));
  EXPECT_TRUE(CellShows(m, 1, 0, 'i'));
  EXPECT_TRUE(CellShows(m, 0, 1, 'X'));
  // Colour 15 needs all four planes, so the console must write past the mask and still leave it as
  // it found it.
  EXPECT_EQ(m.map_mask(), 0x08);
}

TEST_P(ConsoleInGraphics, GivenLastRowWhenLineEndsThenOutputWrapsToTop) {
  Machine m(GetParam());
  m.SetGraphicsMode(true);
  m.ConsoleWrite("ab");
  std::string lines;
  // One line feed per text row, 30 on VGA, leads from row 0 past the last row and back to row 0.
  // The 'b' that survives shows that wrapping neither scrolls nor clears.
  for (int i = 0; i < m.height() / 16; ++i) lines += "\n";
  m.ConsoleWrite(lines + "X");
  EXPECT_TRUE(CellShows(m, 0, 0, 'X'));
  EXPECT_TRUE(CellShows(m, 1, 0, 'b'));
}

INSTANTIATE_TEST_SUITE_P(Adapters, ConsoleInGraphics,
                         ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

TEST(Keyboard, GivenKeysPushedWhenPoppedThenInOrderAndPeekLeavesThem) {
  Machine m(Adapter::Cga);
  m.PushKey({'a', 0x1E});
  m.PushKey({0, 72});
  EXPECT_EQ(m.PeekKey().ascii, 'a');
  EXPECT_EQ(m.KeysQueued(), 2u);
  EXPECT_EQ(m.PopKey().ascii, 'a');
  EXPECT_EQ(m.PopKey().scan, 72);
  EXPECT_FALSE(m.KeyWaiting());
}

TEST(Clock, GivenStartWhenAdvancedThenTimeOfDayAndCalendarMoveTogether) {
  Machine m(Adapter::Vga);
  EXPECT_EQ(m.hundredths_of_day(), 10u * 3600 * 100);
  const long start = m.CalendarSeconds();
  m.AdvanceMs(5);
  m.AdvanceMs(5);  // milliseconds below a hundredth add up
  EXPECT_EQ(m.hundredths_of_day(), 10u * 3600 * 100 + 1);
  m.SetTimeOfDay(23, 59, 59, 99);
  const long before = m.CalendarSeconds();
  m.AdvanceMs(20);
  // 20 ms are two hundredths: the first reaches midnight, the second gives 1.
  EXPECT_EQ(m.hundredths_of_day(), 1u);  // past midnight
  EXPECT_EQ(m.CalendarSeconds(), before + 1);
  EXPECT_GT(before, start);
}

TEST(Clock, GivenAWallClockThenItIsReadInsteadOfTheVirtualOneUntilTakenAway) {
  Machine m(Adapter::Vga);
  emu::WallTime now{(13u * 3600 + 5 * 60 + 7) * 100 + 42, 1800000000};
  m.set_wall_clock([&] { return now; });
  EXPECT_EQ(m.hundredths_of_day(), now.hundredths_of_day);
  EXPECT_EQ(m.CalendarSeconds(), 1800000000);
  m.AdvanceMs(60000);  // the virtual clock does not move a wall clock
  EXPECT_EQ(m.hundredths_of_day(), now.hundredths_of_day);
  now.hundredths_of_day += 6000;
  now.calendar_seconds += 60;
  EXPECT_EQ(m.hundredths_of_day(), (13u * 3600 + 6 * 60 + 7) * 100 + 42);
  EXPECT_EQ(m.CalendarSeconds(), 1800000060);
  m.set_wall_clock(nullptr);
  EXPECT_EQ(m.hundredths_of_day(), 10u * 3600 * 100 + 60 * 100);
}

}  // namespace
