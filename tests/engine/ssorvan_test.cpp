// The composer on the fixture table: what each key does, how committed text
// reaches the caller, and the prompt line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/screen.h"
#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "tests/support/table_file.h"
#include "tests/support/utf8.h"

namespace {

using svtest::U;
using svtest::U8;

class ComposerBase : public ::testing::Test, protected svtest::RunningSystem {
 protected:
  explicit ComposerBase(emu::Adapter adapter)
      : RunningSystem(adapter), prompt_y(kPromptY[static_cast<int>(adapter)]) {
    svtest::CompileFixtureTable(dir, "engine/table.tsv");
    PaintWhite();
    StartComposer();
  }

  // The composer anew, loading the fixture table as ssorvan.dat.
  static void StartComposer() {
    sv::ResetSorvan();
    sv::InitSorvan();
    sv::SetSorvanColor(0, 15);
  }

  // Every result of GetSorvanKey until the queued keys run out.
  std::vector<int> ReadAll() {
    std::vector<int> out;
    try {
      for (;;) out.push_back(sv::GetSorvanKey());
    } catch (const sv::KeysExhausted&) {
    }
    return out;
  }

  // True when columns first..last of the prompt line hold nothing but the
  // background colour.
  bool Blank(int first, int last) {
    for (int y = prompt_y; y < prompt_y + 16; ++y) {
      for (int x = (first - 1) * 8; x < last * 8; ++x) {
        if (tm.m().Pixel(x, y) != tm.m().Pixel(0, prompt_y)) return false;
      }
    }
    return true;
  }

  // The text runs of the prompt line as the screen reads back: "X TEXT | ...".
  std::string PromptLine() { return Screen().RunsOf(prompt_y); }

  // The code typed so far, as ShowBm draws it in columns 11 to 14.
  std::string TypedCode() {
    sv::ShowBm();
    std::string code = Screen().Row(prompt_y, 11).substr(0, 4);
    code.erase(code.find_last_not_of(' ') + 1);
    return code;
  }

  // The pixel row of the prompt line on CGA, EGA, Hercules and VGA.
  static constexpr int kPromptY[] = {176, 326, 324, 456};
  const int prompt_y;
};

class ComposerOnVga : public ComposerBase {
 protected:
  ComposerOnVga() : ComposerBase(emu::Adapter::Vga) {}
};

class Composer : public ::testing::WithParamInterface<emu::Adapter>, public ComposerBase {
 protected:
  Composer() : ComposerBase(GetParam()) {}
};

std::vector<int> Bytes(const std::string& s) {
  std::vector<int> out;
  for (unsigned char c : s) out.push_back(c);
  return out;
}

constexpr int kF1 = 315;

TEST_F(ComposerOnVga, GivenKeySequencesWhenComposingThenTakenPassedCommittedAndBells) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    const char* verdicts;  // per key: t taken, c taken with a commit, p passed
    std::string committed;
    unsigned bells;
    const char* bm_after;
  } cases[] = {
      {"fourth key with one candidate commits at once", Bytes("cdef"), "tttc", "林", 0, ""},
      {"no candidate after four keys beeps; next letter starts afresh", Bytes("czzzb"), "ttttt", "",
       1, "b"},
      {"backspace after four keys returns to three", Bytes("czzz\b"), "ttttt", "", 1, "czz"},
      {"a fifth key commits the first candidate", Bytes("ddddb"), "ttttc", "明", 0, "b"},
      {"space commits the first candidate", Bytes("dddd "), "ttttc", "明", 0, ""},
      {"a digit past a page of three passes", Bytes("b41"), "tpc", "一", 0, ""},
      {"paging beeps at both ends", Bytes("x/,..,1"), "ttttttc", "光", 2, ""},
      {"a digit chooses on the second page", Bytes("x/.2"), "tttc", "堂", 0, ""},
      {"'0' names the tenth candidate of a full page", Bytes("ss0"), "ttc", "夫", 0, ""},
      {"a digit past the second page passes", Bytes("x/.3"), "tttp", "", 0, "x/"},
      {"a wildcard candidate delivers only its character", Bytes("/c2"), "ttc", "丁", 0, ""},
      {"a word group of three characters", Bytes("ghi1"), "tttc", "中国人", 0, ""},
      {"an extended key passes while a code is typed", {'b', kF1, '2'}, "tpc", "二", 0, ""},
      {"enter clears three keys, then passes", Bytes("ghi\r\r"), "ttttp", "", 0, ""},
      {"backspace to nothing leaves no candidates", Bytes("b\b1"), "ttp", "", 0, ""},
      {"keys with nothing typed pass", {8, 13, ' ', ',', '.', '1', 'A', 27, 0xB0, kF1}, "pppppppppp",
       "", 0, ""},
      {"capitals and escape pass and keep the code", Bytes("gA\x1b"), "tpp", "", 0, "g"},
  };
  for (const Case& c : cases) {
    StartComposer();
    const unsigned bells_before = tm.m().bells();
    std::string verdicts, committed;
    for (int key : c.keys) {
      unsigned char chin[257];
      std::memset(chin, 0x55, sizeof chin);
      int taken = sv::SORVAN(key, chin);
      const std::string text(reinterpret_cast<char*>(chin));
      verdicts += taken == 0 ? 'p' : text.empty() ? 't' : 'c';
      if (taken == 0) {
        EXPECT_TRUE(text.empty()) << c.name;
      }
      committed += text;
    }
    EXPECT_EQ(verdicts, c.verdicts) << c.name;
    EXPECT_EQ(committed, c.committed) << c.name;
    EXPECT_EQ(tm.m().bells() - bells_before, c.bells) << c.name;
    EXPECT_EQ(TypedCode(), c.bm_after) << c.name;
  }
}

TEST_F(ComposerOnVga, GivenCommitWhenReadingThenEveryByteBeforeTheNextKey) {
  tm.Type("cdefZ");
  std::vector<int> want = Bytes("林");
  want.push_back('Z');
  EXPECT_EQ(ReadAll(), want);
  // The last code and page stay shown after the commit.
  EXPECT_EQ(PromptLine(), U8(u8"3 Sorvan: cdef | 19 1.林 | 74 [ | 78 0]"));

  tm.Type("ghi1Z");
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(sv::GetSorvanKey());
  EXPECT_EQ(got, Bytes("中国人"));
  EXPECT_EQ(tm.m().KeysQueued(), 1u);  // 'Z' not read yet
  EXPECT_EQ(sv::GetSorvanKey(), 'Z');
}

TEST_F(ComposerOnVga, GivenWildcardWhenPagingThenPagesOfFiftyColumnsAndCountOfTheRest) {
  tm.Type("x/");
  ReadAll();
  EXPECT_EQ(PromptLine(),
            U8(u8"3 Sorvan: x/ | 19 1.光xa 2.当xb 3.尖xc 4.少xd 5.省xe 6.雀xf 7.党xg | 74 [ | 78 2]"));
  tm.Type(".");
  ReadAll();
  EXPECT_EQ(PromptLine(), U8(u8"3 Sorvan: x/ | 19 1.常xh 2.堂xi | 74 [ | 78 0]"));
}

TEST_F(ComposerOnVga, GivenThreeKeysWhenEnterThenCodeAndListAreaBlankAndCountZero) {
  tm.Type("ghi");
  ReadAll();
  EXPECT_FALSE(Blank(11, 14));
  EXPECT_FALSE(Blank(19, 69));
  tm.Type("{Enter}");
  EXPECT_TRUE(ReadAll().empty());
  unsigned char chin[257];
  EXPECT_EQ(sv::SORVAN(' ', chin), 0);  // no candidate left for a space to commit
  EXPECT_TRUE(Blank(11, 14));
  EXPECT_TRUE(Blank(19, 69));
  EXPECT_EQ(PromptLine(), "3 Sorvan: | 74 [ | 78 0]");
}

TEST_F(ComposerOnVga, GivenHintWhenPromptingThenWaitsWithoutTakingTheKey) {
  tm.Type("Z");
  sv::PromptSorvan(U("国"), "※该单字的Sorvan是");
  EXPECT_FALSE(Blank(3, 30));
  EXPECT_EQ(tm.m().KeysQueued(), 1u);
  EXPECT_EQ(sv::GetSorvanKey(), 'Z');

  sv::trademarke();
  EXPECT_TRUE(Blank(3, 78));
  EXPECT_NO_THROW(sv::PromptSorvan(U("中"), "※该单字的Sorvan是"));  // no code: no wait
  EXPECT_TRUE(Blank(3, 78));
}

TEST_P(Composer, GivenAnyAdapterWhenPreparingThenSeparatorLineAboveThePromptLine) {
  EXPECT_EQ(sv::prompt_line, prompt_y);
  const int y = prompt_y - 3;
  emu::Machine& m = tm.m();
  const int w = m.width();
  EXPECT_EQ(m.Pixel(2, y), 0);
  EXPECT_EQ(m.Pixel(w - 3, y), 0);
  EXPECT_NE(m.Pixel(1, y), 0);
  EXPECT_NE(m.Pixel(w - 2, y), 0);
  // Hints are drawn black on the two-colour adapters, light red on the others.
  EXPECT_EQ(sv::help_color, m.planar() ? 12 : 0);
  // A second preparation does not load the table again.
  dir.Write("ssorvan.dat", "damaged");
  EXPECT_NO_THROW(sv::InitSorvan());
}

// The line draws only the glyphs that change, so it must end every key as a
// whole redraw would: checked against a second run in which, before each
// key, the columns the key redraws are painted over, so that nothing the
// line remembers is still on the screen.
TEST_P(Composer, GivenKeysWhenTheLineRedrawsOnlyWhatChangedThenItShowsWhatAWholeRedrawShows) {
  // Every key redraws "Sorvan: "; code keys also the code, and they and the
  // paging keys the list. Word groups, wildcards and paging move the glyphs
  // about; a fifth key and a fourth key with one candidate commit.
  struct Step {
    const char* key;
    bool code, list;
  };
  const Step steps[] = {
      {"x", true, true},  {"/", true, true},           {".", false, true},
      {",", false, true}, {",", false, false},  // the first page: a beep, nothing listed
      {"{Backspace}", true, true}, {"{Backspace}", true, true}, {"g", true, true},
      {"h", true, true},  {"i", true, true},           {"{Backspace}", true, true},
      {"d", true, true},  {"{Backspace}", true, true}, {"{Backspace}", true, true},
      {"d", true, true},  {"d", true, true},           {"d", true, true},
      {"d", true, true},  {"b", true, true},           {"c", true, true},
      {"{Backspace}", true, true}, {"d", true, true},  {"c", true, true},
      {"d", true, true},  {"e", true, true},           {"f", true, true},
      {"b", true, true},
  };
  emu::Machine& m = tm.m();
  const int max_col = sv::graph_screen.MaxCol;
  auto paint = [&](int first, int last) {  // text columns first..last, every plane
    m.Out(0x3C4, 2);
    m.Out(0x3C5, 0x0F);
    for (int y = prompt_y; y < prompt_y + 18; ++y)
      m.FillRow(y, (first - 1) * 8, last * 8 - 1, 0xFF, 9);
  };
  auto line = [&]() {
    std::vector<uint8_t> pixels(static_cast<size_t>(m.width()) * 18);
    for (int i = 0; i < 18; ++i) m.GetRow(prompt_y + i, 0, m.width(), &pixels[i * m.width()]);
    return pixels;
  };
  std::vector<std::vector<uint8_t>> shown[2];
  for (int painted = 0; painted < 2; ++painted) {
    PaintWhite();
    StartComposer();
    for (const Step& step : steps) {
      if (painted) {
        paint(3, 10);
        if (step.code) paint(11, 14);
        if (step.list) {
          paint(19, 69);
          paint(max_col - 6, max_col - 1);
        }
      }
      // Other drawing leaves the Map Mask as it likes.
      m.Out(0x3C4, 2);
      m.Out(0x3C5, 0x0F);
      tm.Type(step.key);
      ReadAll();
      shown[painted].push_back(line());
      if (m.planar()) {
        EXPECT_EQ(m.map_mask(), 0x08) << step.key << ": as the last glyph drawn leaves it";
      }
    }
  }
  for (size_t k = 0; k < shown[0].size(); ++k)
    EXPECT_TRUE(shown[0][k] == shown[1][k]) << "after key " << k << ", " << steps[k].key;
}

INSTANTIATE_TEST_SUITE_P(Adapters, Composer, ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

}  // namespace
