// What a learner is weak at, from the history: the items typed wrong or
// asked for with F1, recent runs weighing more. The report lists them;
// practice of the weak characters is a setting of the host (sorvan --weak),
// off unless it asks.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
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
// stands in the history (UTF-8). A half-life of 0 weighs every run alike.
struct WeakScoring {
  bool (*counts)(const HistoryEntry& run) = nullptr;
  std::optional<std::string> (*key)(const std::string& item) = nullptr;
  double half_life_runs = kWeakHalfLifeRuns;
};

// The weak items of runs taken one at a time, in run order: it keeps one
// figure set per item, never the runs. An item's score is brought up to the
// latest run only when it is missed again or read.
class WeakScorer {
 public:
  explicit WeakScorer(WeakScoring scoring = {}) : scoring_(scoring) {}
  void Add(const HistoryEntry& run);
  // The `limit` weakest, weakest first; of equal scores the one missed more
  // often, then the lesser key.
  std::vector<WeakItem> Weakest(size_t limit) const;
  long runs() const { return runs_; }

  // What a summary keeps to go on later: per item its score as of run
  // `last_run` (0-based among this scorer's runs).
  struct Held {
    WeakItem item;
    long last_run = 0;
  };
  const std::unordered_map<std::string, Held>& held() const { return items_; }
  void Restore(long runs, std::unordered_map<std::string, Held> items);

 private:
  double Decay(long from_run, long to_run) const;
  WeakScoring scoring_;
  long runs_ = 0;
  std::unordered_map<std::string, Held> items_;
};

// The `limit` weakest items of `runs` (in run order).
std::vector<WeakItem> WeakestItems(const std::vector<const HistoryEntry*>& runs, size_t limit,
                                   WeakScoring scoring = {});

// The scoring of the characters practice brings back: missed or asked for
// in single-character and word-group practice and in the article test, as
// GB2312 (two bytes each). Root practice asks for keys, not codes, and
// counts for none.
WeakScoring CharacterScoring();

// The learner's (`learner`: the name's bytes) weakest characters in the
// history at `path`, at most `limit`, weakest first, as GB2312. A summary
// beside the history (kWeakSummaryFile) keeps every learner's figures, so
// only what was appended since is read; it is made again when missing or
// when the history changed otherwise.
inline constexpr char kWeakSummaryFile[] = "history.weak";
std::vector<std::string> WeakCharacters(const char* path, const std::string& learner, size_t limit,
                                        const char* summary_path = kWeakSummaryFile);

}  // namespace sv
