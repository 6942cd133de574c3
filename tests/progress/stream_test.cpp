// The history read in a stream against the reader it replaced (the whole
// file in memory): generated histories of many runs with damaged lines,
// fields of other types and fields given twice read the same, and --weak's
// choice, kept in a summary beside the history and brought up to date as
// runs are appended, is the one the old scoring gives.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "progress/history.h"
#include "progress/text.h"
#include "progress/weak.h"
#include "tests/progress/old_history.h"
#include "tests/support/test_machine.h"

namespace {

// Learners' names in hex ("LI", "WANG", an empty name) and what they miss:
// characters, punctuation, roots and an ASCII byte, as UTF-8 JSON text.
const char* const kLearners[] = {"4c49", "57414e47", ""};
const char* const kItems[] = {"\\u7684", "\\u4e00", "\\u662f", "\\u5b57", "\\u6708", "\\uff0c", "\\u3002",
                              "\\u53e3", "A", "\\u4e2d", "\\u56fd", "\\u4eba"};
const char* const kKinds[] = {"roots", "characters", "words", "article", "free", "cleared", "typing"};

std::string Counts(std::mt19937& rng) {
  std::string s = "{";
  const int n = static_cast<int>(rng() % 4);
  for (int k = 0; k < n; ++k) {
    s += std::string(k ? "," : "") + "\"" + kItems[rng() % 12] + "\":";
    const unsigned pick = rng() % 10;
    s += pick == 0 ? "\"x\"" : pick == 1 ? "-2" : pick == 2 ? "1.5" : std::to_string(1 + rng() % 3);
  }
  return s + "}";
}

// A line as the tutor writes it, or, now and then, as an edit or a crash
// leaves it.
std::string GeneratedLine(std::mt19937& rng, int day) {
  char when[32];
  std::snprintf(when, sizeof when, "2026-%02d-%02dT%02d:%02d:00", 1 + day / 28 % 12, 1 + day % 28,
                static_cast<int>(rng() % 24), static_cast<int>(rng() % 60));
  const char* kind = kKinds[rng() % 7];
  std::string s = std::string(R"({"v":1,"time":")") + when + R"(","learner":"x","learner_gb":")" +
                  kLearners[rng() % 3] + R"(","kind":")" + kind + "\"";
  s += ",\"seconds\":" + std::to_string(rng() % 600) + ",\"count\":" + std::to_string(rng() % 900) +
       ",\"speed\":" + std::to_string(rng() % 120);
  if (std::string(kind) == "article")
    s += R"(,"accuracy":")" + std::to_string(60 + rng() % 40) + ".5\",\"effective_speed\":" +
         std::to_string(rng() % 100) + ",\"article\":" + std::to_string(rng() % 9);
  s += ",\"errors\":" + Counts(rng) + ",\"hints\":" + Counts(rng);
  switch (rng() % 16) {
    case 0: s += R"(,"speed":"fast","seconds":12.9)"; break;  // given twice, the last of another type
    case 1: s += R"(,"abandoned":true)"; break;
    case 2: s += R"(,"errors":[1],"hints":{"\u5b57":2,"\u5b57":"no"})"; break;
    case 3: s += R"(,"effective_speed":null,"pad":{"errors":{"\u7684":9}})"; break;
    case 4: return s.substr(0, rng() % s.size());  // cut short
    case 5: return "[" + s + "}]";
  }
  return s + "}";
}

std::string GeneratedHistory(unsigned seed, int lines) {
  std::mt19937 rng(seed);
  std::string text;
  for (int i = 0; i < lines; ++i) {
    text += GeneratedLine(rng, i / 40) + (rng() % 50 == 0 ? "\r\n\n  \n" : "\n");
    // A line longer than a read's chunk.
    if (i == lines / 3) text += R"({"v":1,"kind":"free","pad":")" + std::string(200000, 'p') + "\"}\n";
  }
  return text;
}

void ExpectSameEntry(const sv::HistoryEntry& a, const sv::HistoryEntry& b) {
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.time, b.time);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.run_kind, b.run_kind);
  EXPECT_EQ(a.learner, b.learner);
  EXPECT_EQ(a.learner_gb, b.learner_gb);
  EXPECT_EQ(a.learner_hex, b.learner_hex);
  EXPECT_EQ(std::make_tuple(a.seconds, a.count, a.speed), std::make_tuple(b.seconds, b.count, b.speed));
  EXPECT_EQ(a.accuracy_text, b.accuracy_text);
  EXPECT_EQ(a.accuracy, b.accuracy);
  EXPECT_EQ(a.effective_speed, b.effective_speed);
  EXPECT_EQ(a.article, b.article);
  EXPECT_EQ(a.errors, b.errors);
  EXPECT_EQ(a.hints, b.hints);
  EXPECT_EQ(a.abandoned, b.abandoned);
}

TEST(HistoryStream, GivenGeneratedHistoriesWithDamagedLinesWhenStreamedThenEveryLineReadsAsTheWholeFileReaderReadIt) {
  svtest::TempDir dir;
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::string text = GeneratedHistory(seed, 3000);
    if (seed == 3) text.pop_back();  // the last line without its line end
    dir.Write("history.jsonl", text);
    int old_skipped = 0;
    const std::vector<sv::HistoryEntry> want = oracle::ReadHistory(sv::kHistoryFile, &old_skipped);
    std::vector<sv::HistoryEntry> got;
    long skipped = 0;
    ASSERT_TRUE(sv::ReadHistoryLines(sv::kHistoryFile, [&](const sv::HistoryEntry& e) { got.push_back(e); },
                                     &skipped));
    EXPECT_EQ(skipped, old_skipped);
    EXPECT_GT(skipped, 100);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i) + ": " + want[i].text.substr(0, 200));
      ExpectSameEntry(got[i], want[i]);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The old scoring's figures of `learner`'s characters, by item.
std::map<std::string, sv::WeakItem> OldScores(const std::vector<sv::HistoryEntry>& history, const std::string& learner) {
  std::vector<const sv::HistoryEntry*> runs;
  for (const sv::HistoryEntry& e : history)
    if (e.learner_gb == learner && !e.Cleared()) runs.push_back(&e);
  std::map<std::string, sv::WeakItem> by_item;
  for (const sv::WeakItem& w : oracle::WeakestItems(runs, SIZE_MAX, sv::CharacterScoring())) by_item[w.item] = w;
  return by_item;
}

// The same items as the old choice, in its order but for scores equal to
// within rounding (the old sum and the kept one round differently).
void ExpectSameChoice(const std::vector<std::string>& got, const std::vector<sv::HistoryEntry>& history,
                      const std::string& learner) {
  const std::vector<std::string> want = oracle::WeakCharacters(history, learner, SIZE_MAX);
  ASSERT_EQ(got.size(), want.size());
  const std::map<std::string, sv::WeakItem> old = OldScores(history, learner);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(old.count(got[i])) << sv::GbToUtf8(got[i]);
    if (got[i] == want[i]) continue;
    const sv::WeakItem &a = old.at(got[i]), &b = old.at(want[i]);
    EXPECT_NEAR(a.score, b.score, 1e-9 * std::max(1.0, b.score))
        << "place " << i << ": " << sv::GbToUtf8(got[i]) << " where the old choice has " << sv::GbToUtf8(want[i]);
  }
}

TEST(WeakSummary, GivenAHistoryGrowingRunByRunWhenWeakPracticeChoosesThenTheSummaryGivesTheOldChoice) {
  svtest::TempDir dir;
  std::string text = GeneratedHistory(7, 2000);
  dir.Write("history.jsonl", text);
  std::mt19937 rng(8);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<sv::HistoryEntry> history = oracle::ReadHistory(sv::kHistoryFile);
    for (const char* hex : {"4c49", "57414e47", ""})
      ExpectSameChoice(sv::WeakCharacters(sv::kHistoryFile, *sv::BytesOfHex(hex), SIZE_MAX), history,
                       *sv::BytesOfHex(hex));
    EXPECT_FALSE(dir.Read("history.weak").empty());
    // Appended runs, a line cut short at the end, or the history replaced
    // by another of the same length: the summary goes on or starts again.
    if (round == 2) {
      text.pop_back();
    } else if (round == 3) {
      text = GeneratedHistory(9, 2000).substr(0, text.size());
    } else {
      for (int k = 0; k < 30; ++k) text += GeneratedLine(rng, 100 + round) + "\n";
    }
    dir.Write("history.jsonl", text);
  }
  // A damaged summary is made again.
  dir.Write("history.weak", "sorvan-weak-summary 1\n12 0 0\nL zz 1 1\n");
  ExpectSameChoice(sv::WeakCharacters(sv::kHistoryFile, "LI", SIZE_MAX), oracle::ReadHistory(sv::kHistoryFile), "LI");
}

}  // namespace
