// What the report draws, gathered from the history one line at a time: per
// kind the runs' figures and their plots, the practice time per day and the
// weak items. Memory grows with what is drawn, not with the file: a plot
// keeps one point per run up to kPlotPoints runs, and past that a summary
// of each day (of each week, month or year when the days are too many).
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/run_kind.h"
#include "progress/history.h"
#include "progress/weak.h"

namespace report {

// The points a plot shows, one a run, at most.
inline constexpr size_t kPlotPoints = 500;

// The length of time the runs of a plot point or a bar fall in.
enum class Period { Day, Month, Year, Span };

struct PlotPoint {
  double value = 0;
  std::string time;  // for the point's tooltip
  std::string day;   // the axis names each new day
  bool abandoned = false;
};

// The runs of one period of a plot drawn by period.
struct PeriodFigure {
  std::string key;     // the day ("2026-12-21"), month ("2026-12"), year, or first of a span
  long runs = 0;
  double median = 0;
  double best = 0;
  std::string best_time;
  bool cleared_before = false;  // the records were cleared before one of its runs
};

// One measure of one kind, run by run.
class Series {
 public:
  Series() = default;
  // Not copied: it points into its own buckets.
  Series(const Series&) = delete;
  Series& operator=(const Series&) = delete;
  void Add(double value, const std::string& time, const std::string& day, bool abandoned);
  // The learner's records were cleared after `kind_runs` runs of the kind.
  void MarkCleared(size_t kind_runs);
  long runs() const { return runs_; }
  bool by_period() const { return runs_ > static_cast<long>(kPlotPoints); }
  const std::vector<PlotPoint>& points() const { return points_; }
  const std::vector<size_t>& cleared_before() const { return cleared_before_; }
  // The periods, at most kPlotPoints, oldest first, and how long each is.
  std::vector<PeriodFigure> Periods(Period* period) const;

 private:
  struct Bucket {
    std::unordered_map<double, long> values;  // value -> runs
    double best = 0;
    std::string best_time;
    long runs = 0;
    bool cleared_before = false;
  };
  static void Merge(Bucket* into, const Bucket& from);

  long runs_ = 0;
  std::vector<PlotPoint> points_;
  std::vector<size_t> cleared_before_;
  Period period_ = Period::Day;
  std::map<std::string, Bucket> buckets_;
  // The last run's day and its bucket: the runs of a day follow each other.
  std::string last_day_;
  Bucket* last_bucket_ = nullptr;
  bool cleared_pending_ = false;
};

// The key of the period of `period` holding `day`; a day that is no date
// stands for itself.
std::string PeriodKey(const std::string& day, Period period);

struct KindFigures {
  long runs = 0;
  long best = 0;
  long latest = 0;
  long seconds = 0;
  Series speed, accuracy, effective_speed;
};

// One learner's lines, in file order.
class LearnerFigures {
 public:
  LearnerFigures();
  void Add(const sv::HistoryEntry& line);
  bool any_run() const { return any_run_; }
  bool any_line() const { return lines_ > 0; }  // a run or a marker
  const KindFigures& kind(sv::RunKind k) const { return kinds_[static_cast<size_t>(k)]; }
  // day -> kind -> seconds; a run of a kind no drill has still marks its day.
  const std::map<std::string, std::map<sv::RunKind, long>>& days() const { return days_; }
  Period day_period() const { return day_period_; }
  const sv::WeakScorer& weak() const { return weak_; }

 private:
  void AddDay(const std::string& day, const sv::HistoryEntry& line);
  bool any_run_ = false;
  long lines_ = 0;
  std::array<KindFigures, sv::kRunKindCount> kinds_;
  std::map<std::string, std::map<sv::RunKind, long>> days_;
  Period day_period_ = Period::Day;
  sv::WeakScorer weak_;
};

}  // namespace report
