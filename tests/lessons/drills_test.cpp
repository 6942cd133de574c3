// The three timed drills on a tiny code table, with keys handed over as the
// drill asks for them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/screen.h"
#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "tests/support/key_feed.h"
#include "tests/support/lessons_table.h"
#include "tests/support/running_system.h"
#include "tests/support/table_file.h"
#include "tests/support/utf8.h"
#include "ui/sound.h"
#include "users/user.h"

namespace {

using svtest::KeyFeed;
using svtest::Columns;
using svtest::KeyGroup;
using svtest::ScreenText;
using svtest::U8;

using namespace svtest::lessons_table;

// A key b..z that carries the root at `root`, or "" when none does.
std::string KeyFor(const unsigned char* root) {
  unsigned char find[sv::kRootBufferSize];
  for (char key = 'b'; key <= 'z'; ++key) {
    unsigned char bm[5] = {static_cast<unsigned char>(key), 0, 0, 0, 0};
    int n = sv::fromSORVANtoJNM3(bm, find, sizeof find);
    for (int k = 0; k < n; ++k) {
      if (find[3 * k] == root[0] && find[3 * k + 1] == root[1]) return std::string(1, key);
    }
  }
  return "";
}

class Drills : public ::testing::TestWithParam<emu::Adapter>, protected svtest::RunningSystem {
 protected:
  Drills() : RunningSystem(GetParam()), keys(tm) {
    svtest::CompileFixtureTable(dir, "lessons/table.txt");
    StartComposer();
  }

  // The composer anew on the ssorvan.dat of the working directory.
  static void StartComposer() {
    sv::ResetSorvan();
    sv::InitSorvan();
    sv::SetSorvanColor(0, 15);
  }

  // Lays a drill out and gives it a page of its own.
  static void Prepare(sv::Practice& d, const std::string& page) {
    d.Init();
    d.count = 0;
    std::memset(d.buf, 0, sizeof d.buf);
    std::memcpy(d.buf, page.data(), page.size());
  }

  // A drill's sample line, and the typed line under it, from column 6 on.
  std::string SampleLine() { return Screen().Row(kSampleY[static_cast<int>(GetParam())], 6); }
  std::string TypedLine() { return Screen().Row(kSampleY[static_cast<int>(GetParam())] + 18, 6); }

  // Pixel row of the sample line on CGA, EGA, Hercules and VGA.
  static constexpr int kSampleY[] = {72, 166, 164, 167};

  KeyFeed keys;
};

class DrillsOnVga : public Drills {
 protected:
  // The prompt line of a screen dumped on VGA.
  static std::string PromptRow(const std::string& dump) { return ScreenText(dump).Row(456); }
};

// ---------------------------------------------------------------- roots

TEST_P(Drills, GivenARootPageWhenItsKeysAreTypedThenItHoldsHalfTheWidthInRootsAndTakesThem) {
  sv::Prac_zy zy;
  zy.Init();
  zy.SetPage();
  const int places = zy.wide / 2;
  EXPECT_EQ(places, GetParam() == emu::Adapter::Hercules ? 40 : 35);
  std::string script;
  for (int i = 0; i < places; ++i) {
    std::string key = KeyFor(zy.buf + 2 * i);
    ASSERT_FALSE(key.empty()) << "place " << i << " holds no root";
    script += key;
  }
  tm.Type(script);
  EXPECT_EQ(zy.GetPage(), 0);
  EXPECT_EQ(zy.count, places);
  EXPECT_EQ(Columns(SampleLine()), 2 * places);
  EXPECT_EQ(TypedLine(), SampleLine());
}

TEST_P(DrillsOnVga, GivenARootWhenOtherKeysAreTypedThenOnlyItsKeyInEitherCaseAdvances) {
  sv::Prac_zy zy;
  Prepare(zy, kKou + kKou + kRen);
  // 'a', capitals, digits, Enter and the key of another root are ignored.
  tm.Type("aBC1{Enter}d" "b" "AC" "c" "{Esc}");
  EXPECT_EQ(zy.GetPage(), 1);
  EXPECT_EQ(zy.count, 2);
  EXPECT_EQ(TypedLine(), U8(u8"口口"));
}

TEST_P(DrillsOnVga, GivenARootWhenF1ThenItsKeyIsShownAndTheKeyEndingTheHintIsAnAnswer) {
  sv::Prac_zy zy;
  Prepare(zy, kRen + kKou);
  keys.Add("{F1}");
  keys.Add("{dump}i");  // read while the hint waits; 'i' carries 人
  keys.Add("{dump}{Esc}");
  EXPECT_EQ(zy.GetPage(), 1);
  EXPECT_EQ(zy.count, 1);
  ASSERT_EQ(keys.dumps.size(), 2u);
  EXPECT_NE(PromptRow(keys.dumps[0]).find(U8(u8"※该字元的Sorvan是 [ i ]")), std::string::npos)
      << PromptRow(keys.dumps[0]);
  EXPECT_EQ(PromptRow(keys.dumps[1]).find(U8(u8"※")), std::string::npos);
}

TEST_P(DrillsOnVga, GivenTablesWithFewRootsWhenPagesAreMadeThenRootsComeOnlyFromKeysThatCarryThem) {
  // Only q carries a root: every place gets it.
  dir.Write("ssorvan.dat", svtest::TableFile({{"q", kShi}, {"bcd", kZhong + kGuo}}));
  StartComposer();
  sv::Prac_zy zy;
  zy.Init();
  zy.SetPage();
  for (int i = 0; i < zy.wide / 2; ++i) {
    EXPECT_EQ(std::string(reinterpret_cast<char*>(zy.buf + 2 * i), 2), kShi) << "place " << i;
  }

  // No key carries one: the run ends at once with speed 0.
  dir.Write("ssorvan.dat", svtest::TableFile({{"bcd", kZhong + kGuo}}));
  StartComposer();
  sv::user.zylx = 7;
  keys.Add("{dump}x");
  zy.Play();
  EXPECT_EQ(sv::user.zylx, 7);
  ASSERT_EQ(keys.dumps.size(), 1u);
  EXPECT_TRUE(ScreenText(keys.dumps[0]).Has(U8(u8"您的速度是每分钟 0 个字元")));
}

// ---------------------------------------------------------------- runs

// A learner who types the first `items` items of the first page right, one
// group each, then Esc, then a key for the result window.
struct RunCase {
  const char* what;
  int hour, minute, second;  // clock at the start
  int items;
  int record_before, record_after;
};

const RunCase kRunCases[] = {
    {"Esc at once", 10, 0, 0, 0, 5, 5},
    {"beats the record", 10, 0, 0, 3, 8, 9},
    {"equals the record", 10, 0, 0, 3, 9, 9},
    {"below the record", 10, 0, 0, 3, 10, 10},
    {"across midnight", 23, 59, 55, 3, 0, 9},
};

// Each group takes 5 s: 3 items and Esc are 20 s, so 3 * 60 / 20 = 9 a minute.
template <class Drill>
void PlayRun(KeyFeed& keys, emu::Machine& m, Drill& drill, const RunCase& c,
             KeyGroup (*item)(Drill&, int)) {
  m.SetTimeOfDay(c.hour, c.minute, c.second, 0);
  keys.ms_per_group = 5000;
  keys.dumps.clear();
  int fed = 0;
  keys.next = [&]() -> KeyGroup {
    ++fed;
    if (fed <= c.items) return item(drill, fed - 1);
    if (fed == c.items + 1) return {"{Esc}"};
    if (fed == c.items + 2) return {"{dump}x"};
    return {};
  };
  drill.Play();
  keys.next = nullptr;
}

KeyGroup RootItem(sv::Prac_zy& d, int i) { return {KeyFor(d.buf + 2 * i)}; }
KeyGroup CharItem(sv::Prac_dz& d, int i) {
  return KeyGroup::Bytes(std::string(reinterpret_cast<char*>(d.buf + 2 * i), 2));
}

TEST_P(DrillsOnVga, GivenARunWhenItEndsThenItemsPerMinuteAreShownAndOnlyABetterRecordIsKept) {
  for (const RunCase& c : kRunCases) {
    SCOPED_TRACE(c.what);
    const std::string speed = std::to_string(c.record_after > c.record_before ? c.record_after
                                             : c.items == 0                   ? 0
                                                                              : 9);
    sv::Prac_zy zy;
    sv::user.zylx = static_cast<int16_t>(c.record_before);
    PlayRun(keys, tm.m(), zy, c, RootItem);
    EXPECT_EQ(sv::user.zylx, c.record_after);
    ASSERT_EQ(keys.dumps.size(), 1u);
    EXPECT_TRUE(ScreenText(keys.dumps[0]).Has(U8(u8"您的速度是每分钟 ") + speed + U8(u8" 个字元")));
    EXPECT_TRUE(ScreenText(keys.dumps[0]).Has(U8(u8"按任意键继续。")));

    sv::Prac_dz dz;
    sv::user.dzlx = static_cast<int16_t>(c.record_before);
    PlayRun(keys, tm.m(), dz, c, CharItem);
    EXPECT_EQ(sv::user.dzlx, c.record_after);
    ASSERT_EQ(keys.dumps.size(), 1u);
    EXPECT_TRUE(ScreenText(keys.dumps[0]).Has(U8(u8"您的速度是每分钟 ") + speed + U8(u8" 个汉字")));
  }
}

TEST_P(DrillsOnVga, GivenAWordGroupRunWhenItEndsThenOnlyFinishedWordGroupsCount) {
  // One word group typed, then Esc, in 10 s: 12 a minute for a word group
  // of two characters, 18 for one of three.
  sv::Prac_cz cz;
  RunCase c = {"one word group", 10, 0, 0, 1, 0, 0};
  PlayRun(keys, tm.m(), cz, c, +[](sv::Prac_cz& d, int) -> KeyGroup {
    return KeyGroup::Bytes(reinterpret_cast<char*>(d.buf));
  });
  const std::string typed = reinterpret_cast<char*>(cz.buf);
  EXPECT_EQ(sv::user.czlx, typed == kZhong + kGuo + kRen ? 18 : 12);
}

// ---------------------------------------------------------------- characters

TEST_P(DrillsOnVga, GivenEitherLevelWhenPagesAreMadeThenCharactersComeFromItsRows) {
  for (int level : {0, 1}) {
    sv::Prac_dz::level = level;
    sv::Prac_dz dz;
    dz.Init();
    int top_row = 0;
    for (int page = 0; page < 300; ++page) {
      dz.SetPage();
      for (int i = 0; i < dz.wide; i += 2) {
        const int row = dz.buf[i], pos = dz.buf[i + 1];
        ASSERT_GE(row, 0xB0);
        ASSERT_LE(row, level == 0 ? 0xD7 : 0xF7);
        ASSERT_GE(pos, 0xA1);
        ASSERT_LE(pos, row == 0xD7 ? 0xF9 : 0xFE);
        top_row = std::max(top_row, row);
      }
    }
    EXPECT_EQ(top_row, level == 0 ? 0xD7 : 0xF7) << "level " << level;
  }
}

TEST_P(DrillsOnVga, GivenACharacterPageWhenAWordGroupIsCommittedThenItFillsSeveralPlacesAndF1ShowsTheCode) {
  sv::Prac_dz dz;
  Prepare(dz, kZhong + kZhong + kGuo + kRen + kMin);
  keys.Add("{F1}");
  keys.Add("{dump}dd1");  // 中 by its code; the hint's F1 is no first byte
  keys.Add("bcde");       // four keys, one candidate: 中国人 at once
  keys.Add("bcd1");       // 中国 where 民 is expected: nothing moves
  keys.Add("{Esc}");
  EXPECT_EQ(dz.GetPage(), 1);
  EXPECT_EQ(dz.count, 4);
  ASSERT_EQ(keys.dumps.size(), 1u);
  EXPECT_NE(PromptRow(keys.dumps[0]).find(U8(u8"※该单字的Sorvan是 [ dd ]")), std::string::npos)
      << PromptRow(keys.dumps[0]);
  EXPECT_EQ(TypedLine(), U8(u8"中中国人"));
}

// ---------------------------------------------------------------- word groups

TEST_P(DrillsOnVga, GivenWordGroupsWhenAPageIsMadeThenItEndsAtTheFirstThatDoesNotFit) {
  const std::set<std::string> words = {kZhong + kGuo, kZhong + kGuo + kRen, kRen + kMin};
  sv::Prac_cz cz;
  cz.Init();
  for (int page = 0; page < 50; ++page) {
    cz.SetPage();
    int pos = 0;
    while (pos < cz.wide && cz.buf[pos] != 0) {
      std::string w = reinterpret_cast<char*>(cz.buf + pos);
      EXPECT_TRUE(words.count(w)) << "not a word group of the table";
      pos += static_cast<int>(w.size()) + 1;
    }
    EXPECT_LE(pos, cz.wide);
    EXPECT_GT(pos + 7, cz.wide) << "the longest word group (6 bytes) would still fit";
  }
}

TEST_P(DrillsOnVga, GivenAWordGroupPageWhenTypedByCharactersOrWholeThenEachCountsAndEscEndsInsideOne) {
  sv::Sound::turn = 1;
  sv::Prac_cz cz;
  Prepare(cz, kZhong + kGuo + '\0' + kZhong + kGuo + kRen + '\0' + kRen + kMin + '\0' + '\0');
  keys.AddBytes(kZhong);
  keys.AddBytes(kGuo);    // first word group done by characters
  keys.Add("bcde");       // the second committed whole
  keys.AddBytes(kRen);    // half of the third
  keys.Add("{F1}");       // on its second character: the word group's code
  keys.Add("{dump}{Esc}");
  EXPECT_EQ(cz.GetPage(), 1);
  EXPECT_EQ(cz.count, 4 + 6);  // the unfinished 人民 does not count
  EXPECT_EQ(tm.m().tones().size(), 2u * 49u);  // one sweep per word group
  ASSERT_EQ(keys.dumps.size(), 1u);
  EXPECT_NE(PromptRow(keys.dumps[0]).find(U8(u8"※该词组的Sorvan是 [ ddf ]")), std::string::npos)
      << PromptRow(keys.dumps[0]);
  EXPECT_EQ(TypedLine(), U8(u8"中国 中国人 人"));
}

TEST_P(DrillsOnVga, GivenNoMemoryForTheSectionListingWhenAPageIsMadeThenTheProgramEnds) {
  sv::Prac_cz cz;
  unsigned char word[41];
  sv::SetFreeMemory(100);
  try {
    cz.GetCZ(word);
    FAIL() << "GetCZ went on without its work buffer";
  } catch (const sv::ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  sv::SetFreeMemory(sv::kDefaultFreeMemory);
  EXPECT_EQ(Console(), "Momory overflow!");
}

INSTANTIATE_TEST_SUITE_P(Adapters, Drills, ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);
INSTANTIATE_TEST_SUITE_P(Vga, DrillsOnVga, ::testing::Values(emu::Adapter::Vga),
                         svtest::AdapterParamName);

}  // namespace
