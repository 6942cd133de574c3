#include "progress/weak.h"

#include <algorithm>
#include <cmath>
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

std::vector<WeakItem> WeakestItems(const std::vector<const HistoryEntry*>& runs, size_t limit,
                                   WeakScoring scoring) {
  std::map<std::string, WeakItem> by_key;
  const size_t n = runs.size();
  for (size_t i = 0; i < n; ++i) {
    const HistoryEntry& run = *runs[i];
    if (scoring.counts && !scoring.counts(run)) continue;
    const double weight = std::pow(0.5, static_cast<double>(n - 1 - i) / kWeakHalfLifeRuns);
    auto add = [&](const ItemCounts& counts, long WeakItem::*total) {
      for (const auto& [item, times] : counts) {
        const std::optional<std::string> key = scoring.key ? scoring.key(item) : item;
        if (!key) continue;
        WeakItem& w = by_key[*key];
        w.item = *key;
        w.score += weight * static_cast<double>(times);
        w.*total += times;
        if (run.run_kind == RunKind::Roots) w.as_root = true;
      }
    };
    add(run.errors, &WeakItem::errors);
    add(run.hints, &WeakItem::hints);
  }
  std::vector<WeakItem> items;
  for (auto& [key, w] : by_key) items.push_back(std::move(w));
  std::stable_sort(items.begin(), items.end(), [](const WeakItem& a, const WeakItem& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.errors + a.hints > b.errors + b.hints;
  });
  if (items.size() > limit) items.resize(limit);
  return items;
}

std::vector<std::string> WeakCharacters(const std::vector<HistoryEntry>& history,
                                        const std::string& learner, size_t limit) {
  std::vector<const HistoryEntry*> runs;
  for (const HistoryEntry& e : history)
    if (e.learner_gb == learner && !e.Cleared()) runs.push_back(&e);
  const std::vector<WeakItem> weakest =
      WeakestItems(runs, limit, {.counts = CountsForCharacters, .key = GbCharacter});
  std::vector<std::string> characters;
  for (const WeakItem& w : weakest) characters.push_back(w.item);
  return characters;
}

}  // namespace sv
