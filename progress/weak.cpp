/*
 * Scores missed items run by run without storing the runs. Each added run takes the next index;
 * its errors and hints go into an item's score after that score has been decayed to this index,
 * and reading the list decays copies to the latest run. Runs must therefore be added in order.
 * Apart from this, a process-wide flag holds whether weak practice is on.
 */
#include "progress/weak.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "progress/text.h"

namespace sv {
namespace {

bool weak_practice = false;

bool CountsForCharacters(const HistoryEntry& run) {
  return run.run_kind == RunKind::Characters || run.run_kind == RunKind::Words ||
         run.run_kind == RunKind::Article;
}

// A GB2312 character of two bytes; not an ASCII byte or a root without a
// GB2312 form.
std::optional<std::string> GbCharacter(const std::string& item) {
  std::optional<std::string> gb = Utf8ToGb(item);
  if (!gb || gb->size() != 2 || static_cast<unsigned char>((*gb)[0]) < 0xA1) return std::nullopt;
  return gb;
}

}  // namespace

void SetWeakPractice(bool on) { weak_practice = on; }
bool WeakPractice() { return weak_practice; }

double WeakScorer::Decay(long from_run, long to_run) const {
  // With a half-life of 10, a score from run 3 is multiplied by 0.5 at run 13 and by 0.25 at run
  // 23.
  if (scoring_.half_life_runs <= 0 || to_run <= from_run) return 1;
  return std::pow(0.5, static_cast<double>(to_run - from_run) / scoring_.half_life_runs);
}

void WeakScorer::Add(const HistoryEntry& run) {
  // The index moves on before the filter can return, so a run whose misses are left out still ages
  // the others.
  const long at = runs_++;
  if (scoring_.counts && !scoring_.counts(run)) return;
  auto add = [&](const ItemCounts& counts, long WeakItem::*total) {
    for (const auto& [item, times] : counts) {
      const std::optional<std::string> key = scoring_.key ? scoring_.key(item) : item;
      if (!key) continue;
      auto [it, fresh] = items_.try_emplace(*key);
      Held& h = it->second;
      if (fresh) h.item.item = *key;
      // A fresh item has score 0, so its last_run of 0 does no harm. An item in both errors and
      // hints decays once: on the second pass last_run equals `at` and the factor is 1.
      h.item.score = h.item.score * Decay(h.last_run, at) + static_cast<double>(times);
      h.last_run = at;
      AddFigure(&(h.item.*total), times);
      if (run.run_kind == RunKind::Roots) h.item.as_root = true;
    }
  };
  add(run.errors, &WeakItem::errors);
  add(run.hints, &WeakItem::hints);
}

std::vector<WeakItem> WeakScorer::Weakest(size_t limit) const {
  std::vector<WeakItem> items;
  items.reserve(items_.size());
  for (const auto& [key, h] : items_) {
    items.push_back(h.item);
    // Only the copy is scaled; the held score stays as of its last_run, so reading twice does not
    // decay twice.
    items.back().score *= Decay(h.last_run, runs_ - 1);
  }
  std::sort(items.begin(), items.end(), [](const WeakItem& a, const WeakItem& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.errors + a.hints != b.errors + b.hints) return a.errors + a.hints > b.errors + b.hints;
    // Keys are unique, so this settles every tie and the map's unordered iteration never shows in
    // the result.
    return a.item < b.item;
  });
  if (items.size() > limit) items.resize(limit);
  return items;
}

void WeakScorer::Restore(long runs, std::unordered_map<std::string, Held> items) {
  runs_ = runs;
  items_ = std::move(items);
}

std::vector<WeakItem> WeakestItems(const std::vector<const HistoryEntry*>& runs, size_t limit,
                                   WeakScoring scoring) {
  WeakScorer scorer(scoring);
  for (const HistoryEntry* run : runs) scorer.Add(*run);
  return scorer.Weakest(limit);
}

WeakScoring CharacterScoring() { return {.counts = CountsForCharacters, .key = GbCharacter}; }

}  // namespace sv
