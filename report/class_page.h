// `sorvan report --class`: one page for the teacher, of every learner of
// the folder, from the same single pass over the history.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "base/run_kind.h"
#include "progress/history.h"
#include "progress/weak.h"
#include "report/code_data.h"

namespace report {

// The weeks the page shows each learner's practice time of, up to the
// history's latest.
inline constexpr size_t kClassWeeks = 8;

struct ClassKind {
  long runs = 0;
  long best = 0;
  long latest = 0;
};

struct ClassLearner {
  std::string name;  // UTF-8
  bool registered = false;
  long runs = 0;
  long seconds = 0;
  std::string latest_time;
  std::array<ClassKind, sv::kRunKindCount> kinds{};
  std::map<std::string, long> weeks;  // the week's Monday -> seconds, the latest kClassWeeks
};

// Every learner's lines, in file order.
class ClassFigures {
 public:
  ClassFigures();
  // A learner of the registry, in its order, before the history is read.
  void AddRegistered(const std::string& name_gb, const std::string& name);
  void Add(const sv::HistoryEntry& line);
  const std::vector<ClassLearner>& learners() const { return learners_; }
  // The kClassWeeks weeks up to the latest run's, oldest first.
  std::vector<std::string> Weeks() const;
  const sv::WeakScorer& weak() const { return weak_; }

 private:
  ClassLearner& LearnerOf(const sv::HistoryEntry& line);
  std::map<std::string, size_t> by_name_;  // the name's bytes -> index
  std::vector<ClassLearner> learners_;
  std::string latest_week_;
  std::string last_day_, last_week_;  // the week of the last line's day, kept: lines of a day follow each other
  sv::WeakScorer weak_;
};

// The Monday of the week of a "2026-12-21" day; empty for a day that is no date.
std::string WeekOf(const std::string& day);

struct ClassPageInput {
  const ClassFigures* figures = nullptr;
  const CodeData* codes = nullptr;
  std::string history_path;
  long skipped_lines = 0;
  std::string generated;
};
std::string BuildClassPage(const ClassPageInput& in);

}  // namespace report
