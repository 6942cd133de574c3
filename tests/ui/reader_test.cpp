// The tutorial reader on small section files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "base/screen.h"
#include "platform/platform.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"
#include "ui/reader.h"

namespace {

using svtest::KeyFeed;
using svtest::ScreenText;

// "L01\r\n" .. "Lnn\r\n" as section `code`.
std::string NumberedLines(int code, int lines) {
  std::string s = "#" + std::to_string(code);
  for (int i = 1; i <= lines; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "\r\nL%02d", i);
    s += line;
  }
  return s + "\r\n^";
}

// Keys fed as the reader asks for them, counting the screens the learner is
// shown: each time the reader takes a key after the picture changed, one more.
class ShownKeys : public KeyFeed {
 public:
  explicit ShownKeys(svtest::TestMachine& tm) : KeyFeed(tm), m_(tm.m()) {}
  void Present() override {
    if (m_.video_generation() == seen_) return;
    seen_ = m_.video_generation();
    ++screens;
  }
  unsigned long screens = 0;

 private:
  const emu::Machine& m_;
  uint64_t seen_ = m_.video_generation();
};

class Reader : public ::testing::TestWithParam<emu::Adapter>, protected svtest::RunningSystem {
 protected:
  Reader() : RunningSystem(GetParam()), keys(tm) {}

  // Shows section `code` of `file` with the key groups added before.
  void Show(int code, const std::string& file) {
    dir.Write("help.hlp", file);
    sv::Reader reader;
    reader.Play(code, "简介", "help.hlp");
    EXPECT_EQ(keys.left(), 0u) << "the reader closed before all keys were read";
  }
  // The loaded section through its end mark.
  static std::string Section() {
    const char* p = reinterpret_cast<const char*>(sv::Reader::text_buff);
    return std::string(p, std::strchr(p, '^') + 1);
  }
  // The first line shown at the top, as its text up to the line end.
  std::string TopLine() const {
    const char* p = reinterpret_cast<const char*>(sv::Reader::text_point);
    return std::string(p, std::strcspn(p, "\r^"));
  }
  // Text of window row i (from 0), read off the screen: the last one dumped
  // while the reader waited, else the screen now.
  std::string Row(int i) {
    const ScreenText screen = keys.dumps.empty() ? Screen() : ScreenText(keys.dumps.back());
    return screen.Row(window().top_y + 18 * i, window().left);
  }

  // The reader's window on each profile: the pixel row of its first line,
  // its first column, its rows, and how far PgDn moves.
  struct Window {
    int top_y, left, rows, page;
  };
  const Window& window() const {
    static constexpr Window kWindows[] = {
        {54, 3, 6, 4}, {58, 3, 14, 12}, {56, 8, 14, 12}, {59, 3, 20, 18}};  // CGA EGA Herc VGA
    return kWindows[static_cast<int>(GetParam())];
  }

  ShownKeys keys;
};

TEST_P(Reader, GivenASectionWhenShownThenAnEmptyFirstRowThenItsLines) {
  keys.Add("{dump}{Esc}");
  Show(3, "#2\r\nother\r\n^\r\n#3\r\nfirst line\r\nsecond\r\n^");
  EXPECT_EQ(Section(), "\r\nfirst line\r\nsecond\r\n^");
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "first line");
  EXPECT_EQ(Row(2), "second");
  for (int i = 3; i < window().rows; ++i) EXPECT_EQ(Row(i), "") << "row " << i;
}

TEST_P(Reader, GivenALongSectionWhenPgDnThenItMovesAPageAndPgUpComesBack) {
  keys.Add("{PgDn}");
  keys.Add("{dump}{PgUp}");
  keys.Add("{Esc}");
  Show(1, NumberedLines(1, 40));
  char expected[16];
  std::snprintf(expected, sizeof expected, "L%02d", window().page);  // row 0 is the empty line
  ASSERT_EQ(keys.dumps.size(), 1u);
  EXPECT_EQ(Row(0), expected);
  EXPECT_EQ(TopLine(), "");
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Reader, ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

class ReaderOnVga : public Reader {};

TEST_P(ReaderOnVga, GivenSectionNumbersWhenSearchingThenTheWholeNumberIsCompared) {
  struct Case {
    const char* file;
    int code;
    const char* text;
  } cases[] = {
      {"#10ten^#1one^", 1, "one"},
      {"#10ten^#1one^", 10, "ten"},
      {"# 2two^#+3three^", 3, "three"},
      {"#x#4four^", 4, "four"},             // a '#' without a number matches nothing
      {"#5 see #6 inside^#6six^", 6, " inside"},  // a number in another section's text counts
      {"#1one^", 7, ""},                     // not found: no text
      {"#8unended", 8, "unended"},           // the end of the file ends the text
  };
  for (const Case& c : cases) {
    dir.Write("t.hlp", c.file);
    sv::Reader::text_fp = sv::fopen("t.hlp", "rb");
    ASSERT_NE(sv::Reader::text_fp, nullptr);
    sv::Reader().LoadText(c.code);
    sv::fclose(sv::Reader::text_fp);
    sv::Reader::text_fp = nullptr;
    EXPECT_EQ(Section(), std::string(c.text) + "^")
        << c.file << " section " << c.code;
  }
}

TEST_P(ReaderOnVga, GivenALongSectionWhenLoadedThenItIsCutAfterTwentyThousandBytes) {
  dir.Write("t.hlp", "#0" + std::string(20005, 'y') + "^");
  sv::Reader::text_fp = sv::fopen("t.hlp", "rb");
  sv::Reader().LoadText(0);
  sv::fclose(sv::Reader::text_fp);
  sv::Reader::text_fp = nullptr;
  EXPECT_EQ(sv::Reader::text_buff[19999], 'y');
  EXPECT_EQ(sv::Reader::text_buff[20000], '^');
}

TEST_P(ReaderOnVga, GivenQueuedUpArrowsWhenReadThenTheyMoveTogetherWithOneRedraw) {
  keys.Add("{PgDn}");                // top: line 18
  keys.Add("{Up}{Up}{Up}{Up}");      // four lines back at once
  keys.Add("{dump}{Esc}");
  Show(1, NumberedLines(1, 40));
  EXPECT_EQ(TopLine(), "L14");
  EXPECT_EQ(keys.screens, 3u);  // first page, PgDn, the arrows
  EXPECT_EQ(Row(0), "L14");
}

TEST_P(ReaderOnVga, GivenAnEscQueuedBehindAnArrowWhenReadThenItIsDropped) {
  keys.Add("{Down}{Esc}");  // the Esc ends the run of arrows and is lost
  keys.Add("{Esc}");
  Show(1, NumberedLines(1, 5));
  EXPECT_EQ(TopLine(), "L01");
}

TEST_P(ReaderOnVga, GivenTheFirstLineWhenUpThenTheSamePageIsRedrawn) {
  keys.Add("{dump}{Up}");
  keys.Add("{dump}{Esc}");
  Show(1, NumberedLines(1, 5));
  ASSERT_EQ(keys.dumps.size(), 2u);
  EXPECT_EQ(keys.dumps[0], keys.dumps[1]);
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
}

TEST_P(ReaderOnVga, GivenAShortSectionWhenDownThenItStopsWithTheEndMarkAtTheTop) {
  for (int i = 0; i < 6; ++i) keys.Add("{Down}");
  keys.Add("{dump}{Esc}");
  Show(1, "#1\r\nA\r\nB\r\n^");  // three lines: "", "A", "B"
  EXPECT_EQ(*sv::Reader::text_point, '^');
  for (int i = 0; i < window().rows; ++i) EXPECT_EQ(Row(i), "") << "row " << i;
}

TEST_P(ReaderOnVga, GivenAMissingFileOrAFifoWhenReadingThenTheProgramEndsNamingIt) {
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ::alarm(10);  // a reader waiting for the FIFO's writer would hang the test
  for (const std::string name : {"x", "fifo"}) {
    const size_t console = Console().size();
    sv::Reader reader;
    try {
      reader.Play(0, "龙虎榜", name.c_str());
      ADD_FAILURE() << "the reader went on without " << name;
    } catch (const sv::ProgramExit& e) {
      EXPECT_EQ(e.status, 1);
    }
    EXPECT_EQ(Console().substr(console), "Error: cannot open file " + name);
  }
  ::alarm(0);
}

TEST_P(ReaderOnVga, GivenTheKeysRunOutWhileReadingWhenAbandonedThenTheFileIsClosed) {
  dir.Write("help.hlp", NumberedLines(1, 5));
  sv::Reader reader;
  EXPECT_THROW(reader.Play(1, "简介", "help.hlp"), sv::KeysExhausted);
  EXPECT_EQ(sv::Reader::text_fp, nullptr);
}

// Direct calls on a buffer set by hand: beyond its '^' lies text that must
// never be shown or stepped into.
class ReaderBuffer : public Reader {
 protected:
  void Load(const std::string& text) {
    sv::Reader().Init(sv::graph_driver.graph_driver);
    std::string s = text + "^\r\nJUNK\r\nJUNK\r\n";
    std::memcpy(sv::Reader::text_buff, s.data(), s.size());
    sv::Reader::text_point = sv::Reader::text_buff;
  }
};

TEST_P(ReaderBuffer, GivenALineLongerThanTheWindowWhenShownThenItIsCutAtTheEdge) {
  Load(std::string(100, 'x') + "\r\nnext\r\n");
  sv::Reader().SetPage();
  EXPECT_EQ(Row(0), std::string(76, 'x'));
  EXPECT_EQ(Row(1), "next");
  sv::Reader().DoDown();
  EXPECT_EQ(TopLine(), "next");
  sv::Reader().DoUp();
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
}

TEST_P(ReaderBuffer, GivenACharacterAcrossTheRightEdgeWhenShownThenNoHalfOfItIs) {
  // 1 + 38 characters: the last one would straddle the edge.
  std::string line = "a";
  for (int i = 0; i < 38; ++i) line += "字";
  Load(line + "\r\n字\r\n");
  sv::Reader().SetPage();
  EXPECT_EQ(Row(0), svtest::U8(u8"a") + [] {
    std::string s;
    for (int i = 0; i < 37; ++i) s += svtest::U8(u8"字");
    return s;
  }());
  EXPECT_EQ(Row(1), svtest::U8(u8"字"));
}

TEST_P(ReaderBuffer, GivenTextBeyondTheEndMarkWhenShownOrScrolledThenItIsNeverReached) {
  // 77 bytes: a full row, then one byte and the end mark.
  Load(std::string(77, 'x'));
  sv::Reader().SetPage();
  EXPECT_EQ(Row(0), std::string(76, 'x'));
  for (int i = 1; i < window().rows; ++i) EXPECT_EQ(Row(i), "") << "row " << i;
  for (int i = 0; i < 3; ++i) sv::Reader().DoDown();
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
}

TEST_P(ReaderBuffer, GivenALoneLineFeedWhenScrollingUpThenNothingBeforeTheBufferIsReached) {
  Load("\nA\r\nB\r\n");  // a LF right after the section number
  sv::Reader r;
  r.SetPage();
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(Row(1), "A");
  r.DoDown();
  EXPECT_EQ(TopLine(), "A");
  r.DoUp();
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
  r.DoUp();
  EXPECT_EQ(sv::Reader::text_point, sv::Reader::text_buff);
}

INSTANTIATE_TEST_SUITE_P(Vga, ReaderOnVga, ::testing::Values(emu::Adapter::Vga),
                         svtest::AdapterParamName);
INSTANTIATE_TEST_SUITE_P(Vga, ReaderBuffer, ::testing::Values(emu::Adapter::Vga),
                         svtest::AdapterParamName);

}  // namespace
