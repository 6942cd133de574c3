// The learner's weak items: roots and characters typed wrong or asked for
// with F1, recent runs weighing more.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/history.h"

namespace report {

// A run's misses weigh half as much for every this many runs after it.
constexpr double kWeakHalfLifeRuns = 10.0;

struct WeakItem {
  std::string item;  // UTF-8: a root or a character
  double score = 0;  // misses weighted by recency
  long errors = 0;   // times typed wrong, over all runs
  long hints = 0;    // times asked for with F1
  bool as_root = false;  // missed in root practice
};

// The `limit` weakest items of the runs (in run order), weakest first.
std::vector<WeakItem> WeakestItems(const std::vector<const HistoryLine*>& runs, size_t limit);

}  // namespace report
