// The comprehensive test and the free test, driven by scripted keys on an
// emulated machine. Chinese characters are typed as the composer hands them
// over: their two GB2312 bytes, one key each (the composer passes bytes it
// does not take through unchanged).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/screen.h"
#include "engine/ssorvan.h"
#include "platform/platform.h"
#include "progress/history.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/table_file.h"
#include "tests/support/utf8.h"
#include "typing_test/testfree.h"
#include "typing_test/testsorvan.h"
#include "users/user.h"

namespace {

using svtest::U8;

// GB2312 bytes of a few characters (the sources are compiled to GB2312).
const std::string kZhong = "中";
const std::string kGuo = "国";
const std::string kRen = "人";

// Keys come one at a time, a second apart, each time the system waits or
// polls.
class TypingTest : public ::testing::TestWithParam<emu::Adapter>,
                          protected svtest::RunningSystem {
 protected:
  TypingTest() : RunningSystem(GetParam()), keys(tm) {
    // An empty code table: these tests hand the composer character bytes,
    // which it passes on, and never need a lookup.
    dir.Write("ssorvan.dat", svtest::TableFile({}));
    keys.ms_per_group = 1000;
    sv::InitSorvan();
    sv::SetSorvanColor(0, 15);
  }
  void WriteArticles(const std::string& bytes) { dir.Write("testtext.txt", bytes); }
  // Runs one test on the article file and returns the repeat answer.
  int RunOneTest() {
    sv::Sorvantest t;
    t.Init(graph_driver_index());
    t.InitTest();
    t.LoadText();
    int answer = t.PlayText();
    t.CloseTest();
    return answer;
  }
  // Runs one test until the keys run out at the repeat question, and reads
  // the result window.
  std::string ScreenAtRepeatQuestion() {
    sv::Sorvantest t;
    t.Init(graph_driver_index());
    t.InitTest();
    t.LoadText();
    EXPECT_THROW(t.PlayText(), sv::KeysExhausted);
    t.CloseTest();
    return ScreenDump();
  }
  static int graph_driver_index() { return sv::graph_driver.graph_driver; }
  // The test window's text cells across and rows down on this profile.
  int WindowWidth() const { return kWidths[static_cast<int>(GetParam())]; }
  int WindowRows() const { return kRows[static_cast<int>(GetParam())]; }
  static constexpr int kWidths[] = {76, 76, 86, 76};  // CGA EGA Hercules VGA
  static constexpr int kRows[] = {6, 14, 14, 20};
  std::string ScreenDump() { return tm.Dump(); }

  svtest::KeyFeed keys;
};

// Descriptors the process holds open.
size_t OpenFiles() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

bool Contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

TEST_P(TypingTest, GivenHeaderCountWhenLoadingThenOnlyNumberedArticlesInRangeAreChosen) {
  WriteArticles("$2\r\n#0AB^\r\n#1CD^\r\n#5EF^\r\n");
  sv::Sorvantest t;
  t.Init(graph_driver_index());
  t.InitTest();
  EXPECT_EQ(sv::Sorvantest::art_num, 2);
  bool seen[2] = {false, false};
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(t.LoadText(), 2);
    std::string text(reinterpret_cast<char*>(sv::Sorvantest::text_buff), 3);
    ASSERT_TRUE(text == "AB^" || text == "CD^") << text;
    seen[text == "CD^"] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  t.CloseTest();
}

TEST_P(TypingTest, GivenNoHeaderOrMissingArticleWhenLoadingThenArticleZeroOrEmptyText) {
  struct Case {
    const char* file;
    int len;
  } cases[] = {
      {"#1XY^#0AB^", 2},   // no '$': article 0 is always taken
      {"$1\r\n#3ZZ^", 0},  // the chosen number is not in the file
  };
  for (const auto& c : cases) {
    WriteArticles(c.file);
    sv::Sorvantest t;
    t.Init(graph_driver_index());
    t.InitTest();
    EXPECT_EQ(t.LoadText(), c.len) << c.file;
    EXPECT_EQ(sv::Sorvantest::text_buff[c.len], '^');
    t.CloseTest();
  }
}

TEST_P(TypingTest, GivenArticlesThatAreAFifoWhenTheTestStartsThenTheProgramEndsNamingThem) {
  ASSERT_EQ(::mkfifo(dir.File("testtext.txt").c_str(), 0600), 0);
  ::alarm(10);  // a test waiting for a writer would hang
  sv::Sorvantest t;
  t.Init(graph_driver_index());
  try {
    t.InitTest();
    FAIL() << "the test went on without its articles";
  } catch (const sv::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  ::alarm(0);
  EXPECT_EQ(Console(), "Error: cannot open file testtext.txt!");
}

TEST_P(TypingTest, GivenTextCutInsideACharacterWhenLoadingThenTheHalfCharacterIsDropped) {
  std::string body(19999, 'A');
  WriteArticles("$1#0" + body + kZhong + "^");
  sv::Sorvantest t;
  t.Init(graph_driver_index());
  t.InitTest();
  EXPECT_EQ(t.LoadText(), 19999);
  EXPECT_EQ(sv::Sorvantest::text_buff[19999], '^');
  t.CloseTest();
}

TEST_P(TypingTest, GivenArticleStartingWithLineEndWhenShownThenFirstLinePairIsEmpty) {
  WriteArticles("$1#0\r\nAB^");
  keys.AddEach("{Esc}n");
  RunOneTest();
  // Shown again after the run: the article stays on the page behind the result.
  sv::Sorvantest t;
  t.Init(graph_driver_index());
  sv::Sorvantest::text_point = sv::Sorvantest::text_buff;
  EXPECT_EQ(t.SetTextLine(0), 0);
  EXPECT_EQ(sv::Sorvantest::text_point, sv::Sorvantest::text_buff + 2);
  EXPECT_EQ(t.SetTextLine(1), 1);
}

TEST_P(TypingTest, GivenLongLineWhenShownThenItContinuesOnTheNextPairWithoutSplittingACharacter) {
  sv::Sorvantest t;
  t.Init(graph_driver_index());
  const int wide = WindowWidth();
  struct Case {
    std::string text;
    int first_line_bytes;
  } cases[] = {
      {std::string(wide + 4, 'A'), wide - 1},                    // cut at WinWide - 1 cells
      {std::string(wide - 2, 'A') + kZhong + "BB", wide},        // a character in the last cell but one
      {std::string(wide - 3, 'A') + kZhong + "BB", wide - 1},    // a character that ends the line exactly
  };
  for (const auto& c : cases) {
    std::memcpy(sv::Sorvantest::text_buff, c.text.data(), c.text.size());
    sv::Sorvantest::text_buff[c.text.size()] = '^';
    sv::Sorvantest::text_point = sv::Sorvantest::text_buff;
    EXPECT_EQ(t.SetTextLine(0), 0);
    EXPECT_EQ(sv::Sorvantest::text_point - sv::Sorvantest::text_buff, c.first_line_bytes);
  }
}

struct Typing {
  const char* name;
  std::string article;  // text of article 0
  std::string keys;     // key script; <中> stands for the character's two bytes
  int count;
  int errors;
};

// Expands "<中>" into the two bytes of the character, so a case reads as typed.
std::string Expand(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '<') {
      size_t end = s.find('>', i);
      out += s.substr(i + 1, end - i - 1);
      i = end;
    } else {
      out += s[i];
    }
  }
  return out;
}

TEST_P(TypingTest, GivenTypedKeysWhenTheTestEndsThenCountAndErrorsFollowTheRules) {
  const Typing cases[] = {
      {"spaces are skipped and not counted", "A B", "AB", 2, 0},
      {"ASCII is case exact and ignores space, Enter, F1", "AB", "{Space}{Enter}{F1}AC", 2, 1},
      {"plain keys are ignored at a Chinese position", kZhong, "1!,.{Enter}<中>", 2, 0},
      {"Backspace at a line's first position does nothing", kZhong + kGuo, "{Backspace}<中><国>", 4, 0},
      {"Backspace over a wrong character takes back count and error", kZhong + kGuo,
       "<国>{Backspace}<中><国>", 4, 0},
      {"a wrong character counts as entered and wrong", kZhong + kGuo, "<人><国>", 4, 2},
      {"Backspace over a right ASCII takes back only the count", "AB", "A{Backspace}AB", 2, 0},
      {"Backspace over a wrong ASCII takes back count and error", "AB", "X{Backspace}AB", 2, 0},
      {"Backspace over a skipped space takes back nothing", "A B", "A{Backspace}B", 2, 0},
  };
  for (const auto& c : cases) {
    WriteArticles("$1#0" + c.article + "^");
    std::string script = Expand(c.keys);
    // Raw bytes of characters go in as keys of their own; the rest is a script.
    for (size_t i = 0; i < script.size();) {
      unsigned char b = script[i];
      if (b >= 0x80) {
        keys.AddEachByte(script.substr(i, 1));
        ++i;
        continue;
      }
      size_t j = i;
      while (j < script.size() && static_cast<unsigned char>(script[j]) < 0x80) ++j;
      keys.AddEach(script.substr(i, j - i));
      i = j;
    }
    keys.AddEach("n");
    RunOneTest();
    EXPECT_EQ(sv::Sorvantest::count, c.count) << c.name;
    EXPECT_EQ(sv::Sorvantest::error_count, c.errors) << c.name;
    EXPECT_EQ(keys.left(), 0u) << c.name;
  }
}

TEST_P(TypingTest, GivenEscOnTheFirstKeyWhenResultsShowThenAccuracyIsZeroRightAligned) {
  WriteArticles("$1#0" + kZhong + "^");
  keys.AddEach("{Esc}");
  const std::string screen = ScreenAtRepeatQuestion();
  // "%5.2f" right-aligns: after the label (columns 21-32) and its blank, the
  // field's own blank, so the figure starts at column 35.
  EXPECT_TRUE(Contains(screen, U8(u8" 21 您的正确率为\n"))) << screen;
  EXPECT_TRUE(Contains(screen, U8(u8" 35 0.00％\n"))) << screen;
  EXPECT_TRUE(Contains(screen, U8(u8"您的速度是每分钟 0 个汉字"))) << screen;
}

TEST_P(TypingTest, GivenTypingOverAMinuteWhenScoredThenSpeedAccuracyAndRecordAgree) {
  // Ten characters, the last two wrong: twenty keys three seconds apart, so
  // 60 seconds, 20 bytes entered, 4 of them wrong.
  std::string article;
  for (int i = 0; i < 10; ++i) article += kZhong;
  WriteArticles("$1#0" + article + "^");
  keys.ms_per_group = 3000;
  for (int i = 0; i < 8; ++i) keys.AddEachByte(kZhong);
  keys.AddEachByte(kGuo + kRen);
  sv::user.zhcs = 7;
  const std::string screen = ScreenAtRepeatQuestion();
  EXPECT_TRUE(Contains(screen, U8(u8"您的速度是每分钟 10 个汉字"))) << screen;
  EXPECT_TRUE(Contains(screen, U8(u8"您的正确率为 80.00％"))) << screen;
  EXPECT_TRUE(Contains(screen, U8(u8"您的有效速度为 8 个汉字"))) << screen;
  EXPECT_EQ(sv::user.zhcs, 8);
}

TEST_P(TypingTest, GivenATestAcrossMidnightWhenScoredThenTheSpeedIsPositive) {
  WriteArticles("$1#0" + kZhong + kZhong + "^");
  tm.m().SetTimeOfDay(23, 59, 58, 0);
  keys.AddEachByte(kZhong + kZhong);  // four keys, one second each
  keys.AddEach("n");
  RunOneTest();
  EXPECT_GT(sv::user.zhcs, 0);
}

TEST_P(TypingTest, GivenRepeatAnswersWhenTheSeriesRunsThenYAndLowerYRepeatOthersEnd) {
  WriteArticles("$1#0AB^");
  keys.AddEach("{Esc}y{Esc}Y{Esc}n");
  sv::Sorvantest().TestSorvan();
  EXPECT_EQ(keys.left(), 0u);
}

TEST_P(TypingTest, GivenTheKeysRunOutInsideTheSeriesWhenItIsAbandonedThenTheArticleFileIsClosed) {
  WriteArticles("$1#0AB^");
  keys.AddEach("A");
  const size_t open_before = OpenFiles();
  EXPECT_THROW(sv::Sorvantest().TestSorvan(), sv::KeysExhausted);
  EXPECT_EQ(sv::Sorvantest::text_fp, nullptr);
  EXPECT_EQ(OpenFiles(), open_before);
}

// ------------------------------------------------------------- free test

class FreeTest : public TypingTest {};

TEST_P(FreeTest, GivenEscAtOnceWhenScoredThenSpeedIsZero) {
  keys.AddEach("{Esc}n");
  sv::user.zycs = 0;
  sv::Testfree().Play();
  EXPECT_EQ(sv::Sorvantest::count, 0);
  EXPECT_EQ(sv::user.zycs, 0);
  EXPECT_EQ(keys.left(), 0u);
}

TEST_P(FreeTest, GivenEntryWhenCountingThenEnterEndsARowAndBackspaceTakesBackOneOrTwoBytes) {
  keys.AddEach("AB{Backspace}{Enter} C");
  keys.AddEachByte(kZhong + kGuo);
  keys.AddEach("{Backspace}{Esc}n");
  sv::Testfree().Play();
  // A (1), B taken back, Enter (0), space (1), C (1), 中 (2), 国 taken back.
  EXPECT_EQ(sv::Sorvantest::count, 5);
}

TEST_P(FreeTest, GivenAFullPageWhenEntryGoesOnThenThePageIsClearedAndEntryResumesAtTheTop) {
  sv::Testfree t;
  t.Init(graph_driver_index());
  std::string script;
  for (int i = 0; i < WindowRows(); ++i) script += "Q{Enter}";
  script += "Z";
  keys.AddEach(script);
  EXPECT_THROW(t._Play(), sv::KeysExhausted);
  const std::string screen = ScreenDump();
  // The top row holds the Z typed after the page was full; no Q is left.
  EXPECT_TRUE(Contains(screen, "Z")) << screen;
  EXPECT_FALSE(Contains(screen, " Q")) << screen;
  EXPECT_EQ(sv::Sorvantest::count, WindowRows() + 1);
}

// Past 32 767 bytes the count and speed stay whole in the history; the
// record and the result window, 16 bits wide, never show a negative speed.
TEST_P(FreeTest, GivenAFreeTestPast16383CharactersThenTheHistoryKeepsTheTrueFigures) {
  std::string typed;
  for (int k = 0; k < 20000; ++k) typed += kZhong;  // 40 000 bytes
  const struct {
    unsigned ms_per_key;
    const char* last_wait;
    long seconds, speed;
    int16_t shown;
  } cases[] = {
      {10, "{wait 0}", 400, 3000, 3000},          // fits 16 bits; the count alone did not
      {0, "{wait 20000}", 20, 60000, INT16_MAX},  // past them: the greatest they hold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    std::filesystem::remove(dir.File("history.jsonl"));
    sv::user.zycs = 0;
    keys.ms_per_group = c.ms_per_key;
    keys.AddEachByte(typed);
    keys.Add(std::string(c.last_wait) + "{Esc}");
    keys.Add("{dump}n");
    sv::Testfree().Play();
    const std::vector<sv::HistoryEntry> lines = sv::ReadHistory();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].count, 40000);
    EXPECT_EQ(lines[0].seconds, c.seconds);
    EXPECT_EQ(lines[0].speed, c.speed);
    EXPECT_EQ(sv::user.zycs, c.shown);
    ASSERT_FALSE(keys.dumps.empty());
    const std::string shown = U8(u8"您的速度是每分钟 ") + std::to_string(c.shown) + U8(u8" 个汉字");
    EXPECT_TRUE(Contains(keys.dumps.back(), shown)) << keys.dumps.back();
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, TypingTest, ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);
INSTANTIATE_TEST_SUITE_P(Adapters, FreeTest, ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

}  // namespace
