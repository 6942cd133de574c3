/*
 * Adds up each item's errors and hints over the runs, with a score that fades with age, then sorts
 * by score and cuts the list to the limit.
 */
#include "report/weak.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

std::vector<WeakItem> WeakestItems(const std::vector<const HistoryLine*>& runs, size_t limit) {
  std::map<std::string, WeakItem> by_item;
  const size_t n = runs.size();
  for (size_t i = 0; i < n; ++i) {
    const HistoryLine& run = *runs[i];
    // The last run weighs 1, the one ten runs before it 0.5, twenty before 0.25.
    const double weight = std::pow(0.5, static_cast<double>(n - 1 - i) / kWeakHalfLifeRuns);
    auto add = [&](const std::map<std::string, long>& counts, long WeakItem::*total) {
      for (const auto& [item, times] : counts) {
        WeakItem& w = by_item[item];
        w.item = item;
        w.score += weight * static_cast<double>(times);
        w.*total += times;
        if (run.kind == "roots") w.as_root = true;
      }
    };
    add(run.errors, &WeakItem::errors);
    add(run.hints, &WeakItem::hints);
  }
  std::vector<WeakItem> items;
  for (auto& [item, w] : by_item) items.push_back(std::move(w));
  // Equal scores go by the unweighted total; remaining ties keep the map's order by item.
  std::stable_sort(items.begin(), items.end(), [](const WeakItem& a, const WeakItem& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.errors + a.hints > b.errors + b.hints;
  });
  if (items.size() > limit) items.resize(limit);
  return items;
}

}  // namespace report
