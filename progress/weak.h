// What a learner is weak at, from the history: the items typed wrong or
// asked for with F1, recent runs weighing more. The report lists them;
// practice of the weak characters is a setting of the host (sorvan --weak),
// off unless it asks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "progress/history.h"

namespace sv {

void SetWeakPractice(bool on);
bool WeakPractice();

// A miss weighs half as much for every this many of the learner's runs after it.
constexpr double kWeakHalfLifeRuns = 10.0;

struct WeakItem {
  std::string item;      // as WeakScoring::key gives it
  double score = 0;      // misses weighted by recency
  long errors = 0;       // times typed wrong, over all runs
  long hints = 0;        // times asked for with F1
  bool as_root = false;  // missed in root practice
};

// What counts: the runs whose misses count (every run still counts for how
// recent the others are), and the key an item counts under, or none to
// leave it out; items of one key add up. Unset: every run, each item as it
// stands in the history (UTF-8).
struct WeakScoring {
  bool (*counts)(const HistoryEntry& run) = nullptr;
  std::optional<std::string> (*key)(const std::string& item) = nullptr;
};

// The `limit` weakest items of `runs` (in run order), weakest first; of
// equal scores the one missed more often, then the lesser key.
std::vector<WeakItem> WeakestItems(const std::vector<const HistoryEntry*>& runs, size_t limit,
                                   WeakScoring scoring = {});

// The learner's (`learner`: the name's bytes) weakest characters, at most
// `limit`, weakest first, as GB2312 (two bytes each): missed or asked for in
// single-character and word-group practice and in the article test. Root
// practice asks for keys, not codes, and counts for none.
std::vector<std::string> WeakCharacters(const std::vector<HistoryEntry>& history,
                                        const std::string& learner, size_t limit);

}  // namespace sv
