// Practice of what is weak: the learner's weak characters read from the
// history, and the single-character and word-group pages that bring them back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/ssorvan.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "progress/history.h"
#include "progress/text.h"
#include "progress/weak.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/table_file.h"
#include "tests/support/utf8.h"
#include "users/user.h"

namespace {

using svtest::U8;

// A history line by hand, as another program might have written it.
std::string RunLine(const char* kind, const std::string& learner_hex, const std::string& errors,
                const std::string& hints = "{}") {
  return std::string(R"({"v":1,"time":"2026-12-25T10:00:00","learner":"x","learner_gb":")") +
         learner_hex + R"(","kind":")" + kind + R"(","seconds":60,"count":10,"speed":10,"errors":)" +
         errors + R"(,"hints":)" + hints + "}\n";
}

const std::string kLi = "4c49";  // "LI"

std::vector<std::string> Weakest(const std::string& history, size_t limit = 30) {
  svtest::TempDir dir;
  dir.Write("history.jsonl", history);
  std::vector<std::string> out;
  for (const std::string& gb : sv::WeakCharacters(sv::kHistoryFile, "LI", limit))
    out.push_back(sv::GbToUtf8(gb));
  return out;
}

TEST(WeakCharacters, GivenAHistoryWhenRankedThenRecentMissesAndHintsWeighMoreAndOnlyTheLearnersCount) {
  const struct {
    const char* what;
    std::string history;
    std::vector<std::string> weakest;
  } cases[] = {
      {"misses and hints add up",
       RunLine("characters", kLi, U8(u8R"({"字":1,"月":3})"), U8(u8R"({"字":1})")),
       {U8(u8"月"), U8(u8"字")}},
      {"a miss ten runs back weighs half",
       RunLine("words", kLi, U8(u8R"({"字":3})")) + [] {
         std::string s;
         for (int i = 0; i < 9; ++i) s += RunLine("free", kLi, "{}");
         return s;
       }() + RunLine("article", kLi, U8(u8R"({"月":2})")),
       {U8(u8"月"), U8(u8"字")}},  // 3 x 1/2 = 1.5 < 2
      {"other learners, root practice, ASCII and damaged lines count for nothing",
       RunLine("characters", "4c4a", U8(u8R"({"国":9})")) + RunLine("roots", kLi, U8(u8R"({"口":9})")) +
           RunLine("article", kLi, U8(u8R"({"A":9,"字":1})")) + "{\"v\":1,\"kind\":\"chara",
       {U8(u8"字")}},
      {"no history", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Weakest(c.history), c.weakest) << c.what;
  EXPECT_EQ(Weakest(RunLine("characters", kLi, U8(u8R"({"字":1,"月":3,"国":2})")), 2),
            (std::vector<std::string>{U8(u8"月"), U8(u8"国")}));
}

sv::HistoryEntry MadeRun(sv::RunKind kind, sv::ItemCounts errors, sv::ItemCounts hints = {}) {
  sv::HistoryEntry e;
  e.kind = sv::RunKindId(kind);
  e.run_kind = kind;
  e.errors = std::move(errors);
  e.hints = std::move(hints);
  return e;
}

// The items as the report lists them: every kind's misses, roots marked.
TEST(WeakestItems, GivenOldAndRecentMissesWhenRankedThenRecentRunsWeighMoreAndHintsCount) {
  std::vector<sv::HistoryEntry> runs;
  runs.push_back(MadeRun(sv::RunKind::Roots, {{U8(u8"亻"), 3}}));  // 24 runs before the last: weighs about a fifth
  for (int i = 0; i < 23; ++i) runs.push_back(MadeRun(sv::RunKind::Characters, {}));
  runs.push_back(MadeRun(sv::RunKind::Characters, {{U8(u8"安"), 1}}, {{U8(u8"安"), 1}, {U8(u8"的"), 1}}));
  std::vector<const sv::HistoryEntry*> ptrs;
  for (const sv::HistoryEntry& r : runs) ptrs.push_back(&r);

  const std::vector<sv::WeakItem> weak = sv::WeakestItems(ptrs, 30);
  ASSERT_EQ(weak.size(), 3u);
  EXPECT_EQ(weak[0].item, U8(u8"安"));
  EXPECT_EQ(weak[0].errors, 1);
  EXPECT_EQ(weak[0].hints, 1);
  EXPECT_FALSE(weak[0].as_root);
  EXPECT_EQ(weak[1].item, U8(u8"的"));
  EXPECT_EQ(weak[2].item, U8(u8"亻"));
  EXPECT_EQ(weak[2].errors, 3);
  EXPECT_TRUE(weak[2].as_root);
  EXPECT_LT(weak[2].score, weak[1].score);

  EXPECT_EQ(sv::WeakestItems(ptrs, 2).size(), 2u);
}

class WeakPages : public ::testing::Test, protected svtest::RunningSystem {
 protected:
  WeakPages() : RunningSystem(emu::Adapter::Vga), keys(tm) {
    svtest::CompileFixtureTable(dir, "lessons/table.txt");
    sv::InitSorvan();
    sv::SetSorvanColor(0, 15);
    std::memcpy(sv::user.name, "LI                  ", 20);
  }
  ~WeakPages() override { sv::SetWeakPractice(false); }

  // The first page of a run of `drill`, left at once.
  template <class Drill>
  std::vector<std::string> FirstPage(Drill& drill) {
    keys.Add("{Esc}");
    keys.Add("x");
    drill.Play();
    keys.next = nullptr;
    return Items(drill);
  }
  static std::vector<std::string> Items(const sv::Prac_dz& dz) {
    std::vector<std::string> items;
    for (int i = 0; i < dz.wide; i += 2) items.push_back(std::string(reinterpret_cast<const char*>(dz.buf + i), 2));
    return items;
  }
  static std::vector<std::string> Items(const sv::Prac_cz& cz) {
    std::vector<std::string> items;
    for (int pos = 0; pos < cz.wide && cz.buf[pos] != 0;) {
      items.push_back(reinterpret_cast<const char*>(cz.buf + pos));
      pos += static_cast<int>(items.back().size()) + 1;
    }
    return items;
  }
  static int Holding(const std::vector<std::string>& items, const std::set<std::string>& of) {
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](const std::string& s) {
      return std::any_of(of.begin(), of.end(), [&](const std::string& c) { return s.find(c) != std::string::npos; });
    }));
  }

  svtest::KeyFeed keys;
};

TEST_F(WeakPages, GivenNoHistoryOrNoOptionWhenARunStartsThenItsPagesAreTodays) {
  // The same seed each time: the pages of a plain run.
  sv::Prac_dz plain;
  const std::vector<std::string> today = FirstPage(plain);
  sv::SetWeakPractice(true);
  sv::Prac_dz without_history;
  EXPECT_EQ(FirstPage(without_history), today);
  dir.Write("history.jsonl", RunLine("characters", kLi, U8(u8R"({"字":1})")));
  sv::SetWeakPractice(false);
  sv::Prac_dz option_off;
  EXPECT_EQ(FirstPage(option_off), today);
}

TEST_F(WeakPages, GivenWeakCharactersWhenPagesAreMadeThenHalfOfEachHoldsThemWhileTheyLast) {
  // 40 weak characters of level 1: 18 on each page of 35 places, then the 4 left.
  std::string errors = "{";
  std::set<std::string> weak;
  for (int k = 0; k < 40; ++k) {
    const std::string ch = {static_cast<char>(0xB0 + k), static_cast<char>(0xA1)};
    weak.insert(ch);
    errors += (k ? ",\"" : "\"") + sv::GbToUtf8(ch) + "\":1";
  }
  errors += "}";
  // A character of level 2 is left out of level-1 pages.
  const std::string level2 = "\xd8\xa1";
  dir.Write("history.jsonl", RunLine("characters", kLi, errors) +
                                 RunLine("words", kLi, "{\"" + sv::GbToUtf8(level2) + "\":9}"));
  sv::SetWeakPractice(true);
  sv::Prac_dz dz;
  const std::vector<std::string> first = FirstPage(dz);
  EXPECT_EQ(std::count(first.begin(), first.end(), level2), 0);
  // 30 of them come in a run (the weakest, as many as the report lists):
  // the first page 18, the rest on the next.
  EXPECT_GE(Holding(first, weak), 18);
  EXPECT_EQ(dz.weak.size(), 30u - 18u);
  dz.SetPage();
  EXPECT_GE(Holding(Items(dz), weak), 12);
  EXPECT_TRUE(dz.weak.empty());

  sv::Prac_dz::level = 1;
  sv::Prac_dz at_level_2;
  const std::vector<std::string> page = FirstPage(at_level_2);
  EXPECT_EQ(std::count(page.begin(), page.end(), level2), 1);
}

TEST_F(WeakPages, GivenAWeakCharacterWhenWordGroupPagesAreMadeThenEveryOtherWordGroupHoldsIt) {
  // 民 is only in 人民; the weak word groups come one in two, from the first.
  dir.Write("history.jsonl", RunLine("characters", kLi, U8(u8R"({"民":2})")));
  sv::SetWeakPractice(true);
  sv::Prac_cz cz;
  const std::vector<std::string> first = FirstPage(cz);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "人民");
  EXPECT_TRUE(cz.weak.empty());
  // A pool of several: weak ones at places 0, 2, 4 ...
  cz.weak = {"中国", "中国", "中国"};
  cz.SetPage();
  const std::vector<std::string> page = Items(cz);
  ASSERT_GE(page.size(), 5u);
  EXPECT_EQ(page[0], "中国");
  EXPECT_EQ(page[2], "中国");
  EXPECT_EQ(page[4], "中国");
}

}  // namespace
