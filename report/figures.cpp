/*
 * Turns history entries, taken one at a time, into the figures the report draws.
 * LearnerFigures::Add hands a run to the weak scorer, the practice-time map and the Series of its
 * kind, while a clearing entry just leaves marks in those series. A Series fills period buckets
 * from its first run, alongside its single points, so the points can be dropped later without
 * reading the history again. When a map of periods outgrows its limit, Shorten merges it into
 * longer ones. Entries must come in the order of the runs: the latest speed and the clearing marks
 * depend on it.
 */
#include "report/figures.h"

#include <algorithm>

namespace report {
namespace {

using sv::HistoryEntry;
using sv::RunKind;

// What a plot or the bars hold at most while the file is read; past that
// its periods are made longer.
constexpr size_t kHeldPeriods = 4096;

// Whether the key is a day "2026-12-21", a month "2026-12" or a year "2026".
bool IsDateKey(const std::string& key) {
  // The shorter keys are prefixes of this shape, so one pattern serves the three lengths.
  static const char kShape[] = "dddd-dd-dd";
  if (key.size() != 10 && key.size() != 7 && key.size() != 4) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (kShape[i] == 'd' ? key[i] < '0' || key[i] > '9' : key[i] != '-') return false;
  return true;
}

Period Longer(Period p) {
  return p == Period::Day ? Period::Month : p == Period::Month ? Period::Year : Period::Span;
}

// The slot of `day` in periods of `period`: a span holds the years from its
// key to the next span's.
template <typename T>
T& SlotFor(std::map<std::string, T>& slots, const std::string& day, Period period) {
  const std::string key = PeriodKey(day, period);
  if (period != Period::Span) return slots[key];
  // A span is keyed by its first year: with spans at 1990 and 2000, the key 1995 lands in 1990. A
  // key before the first span opens a slot of its own.
  auto it = slots.upper_bound(key);
  if (it == slots.begin()) return slots[key];
  return std::prev(it)->second;
}

// The same slots in periods one step longer; spans of as many neighbours
// as bring them within kPlotPoints.
template <typename T, typename MergeFn>
std::map<std::string, T> Coarsen(const std::map<std::string, T>& slots, Period* period, MergeFn merge) {
  *period = Longer(*period);
  std::map<std::string, T> out;
  if (*period != Period::Span) {
    for (const auto& [key, slot] : slots) merge(&out[PeriodKey(key, *period)], slot);
    return out;
  }
  // Rounded up, so the spans stay within kPlotPoints: 501 slots make groups of 2 and 251 spans,
  // where rounding down would leave 501.
  const size_t group = (slots.size() + kPlotPoints - 1) / kPlotPoints;
  size_t k = 0;
  T* into = nullptr;
  for (const auto& [key, slot] : slots) {
    if (k++ % std::max<size_t>(group, 1) == 0) into = &out[key];
    merge(into, slot);
  }
  return out;
}

// `most` must be at least kPlotPoints. Coarsen brings spans within kPlotPoints and no further, so
// with a smaller limit the loop might not end.
template <typename T, typename MergeFn>
void Shorten(std::map<std::string, T>* slots, Period* period, size_t most, MergeFn merge) {
  while (slots->size() > most) *slots = Coarsen(*slots, period, merge);
}

}  // namespace

// Year and Span share the year as key: "2026-12-21" gives "2026-12" for Month and "2026" for Span.
// A key that is already short can be passed in again, as Coarsen does.
std::string PeriodKey(const std::string& day, Period period) {
  if (period == Period::Day || !IsDateKey(day)) return day;
  return day.substr(0, std::min<size_t>(day.size(), period == Period::Month ? 7 : 4));
}

void Series::Merge(Bucket* into, const Bucket& from) {
  if (from.runs == 0) return;
  for (const auto& [v, n] : from.values) into->values[v] += n;
  // Must come before the runs are added below, since a count of 0 is what lets an empty bucket
  // take any best. On a tie the earlier best stays.
  if (into->runs == 0 || from.best > into->best) {
    into->best = from.best;
    into->best_time = from.best_time;
  }
  into->runs += from.runs;
  into->cleared_before = into->cleared_before || from.cleared_before;
}

void Series::Add(double value, const std::string& time, const std::string& day, bool abandoned) {
  ++runs_;
  if (!by_period()) {
    points_.push_back({value, time, day, abandoned});
  } else if (!points_.empty()) {
    // The swap gives the memory back, which clear() need not do. From run 501 on the buckets alone
    // carry the series.
    std::vector<PlotPoint>().swap(points_);
  }
  if (!last_bucket_ || day != last_day_) {
    // The pointer can be kept between calls because a map does not move its elements when others
    // are added.
    last_bucket_ = &SlotFor(buckets_, day, period_);
    last_day_ = day;
  }
  Bucket& b = *last_bucket_;
  ++b.values[value];
  if (b.runs == 0 || value > b.best) {
    b.best = value;
    b.best_time = time;
  }
  ++b.runs;
  b.cleared_before = b.cleared_before || cleared_pending_;
  cleared_pending_ = false;
  if (buckets_.size() > kHeldPeriods) {
    Shorten(&buckets_, &period_, kHeldPeriods, &Series::Merge);
    // Shorten put a new map in place of the old one, so the kept pointer would dangle; the next
    // Add looks its slot up again.
    last_bucket_ = nullptr;
  }
}

void Series::MarkCleared(size_t kind_runs) {
  // Kept for the plot of single runs, so marks past kPlotPoints runs are not stored. The length is
  // capped too, as markers can repeat with no run between them.
  if (kind_runs <= kPlotPoints && cleared_before_.size() < kPlotPoints) cleared_before_.push_back(kind_runs);
  cleared_pending_ = true;
}

std::vector<PeriodFigure> Series::Periods(Period* period) const {
  // Shortened as a copy, so a later Add goes on with the finer periods.
  std::map<std::string, Bucket> buckets = buckets_;
  *period = period_;
  Shorten(&buckets, period, kPlotPoints, &Series::Merge);
  std::vector<PeriodFigure> out;
  for (const auto& [key, b] : buckets) {
    PeriodFigure f;
    f.key = key;
    f.runs = b.runs;
    f.best = b.best;
    f.best_time = b.best_time;
    f.cleared_before = b.cleared_before;
    // The middle run's value, or the mean of the two middle ones.
    const long lo = (b.runs - 1) / 2, hi = b.runs / 2;
    long seen = 0;
    std::optional<double> low;
    std::vector<std::pair<double, long>> values(b.values.begin(), b.values.end());
    std::sort(values.begin(), values.end());
    // The values must be sorted for this walk. With runs 60, 60, 80, 80, lo is 1 and hi is 2: 60
    // covers lo, 80 covers hi, and the median is 70. With an odd count lo equals hi, and one value
    // serves as both.
    for (const auto& [v, n] : values) {
      if (!low && seen + n > lo) low = v;
      if (seen + n > hi) {
        f.median = (*low + v) / 2;
        break;
      }
      seen += n;
    }
    out.push_back(f);
  }
  return out;
}

LearnerFigures::LearnerFigures() : weak_(sv::WeakScoring{}) {}

void LearnerFigures::AddDay(const std::string& day, const HistoryEntry& line) {
  std::map<RunKind, long>& kinds = SlotFor(days_, day, day_period_);
  if (line.run_kind) sv::AddFigure(&kinds[*line.run_kind], line.seconds);
  auto merge = [](std::map<RunKind, long>* into, const std::map<RunKind, long>& from) {
    for (const auto& [k, s] : from) sv::AddFigure(&(*into)[k], s);
  };
  if (days_.size() > kHeldPeriods) Shorten(&days_, &day_period_, kHeldPeriods, merge);
}

void LearnerFigures::Add(const HistoryEntry& line) {
  ++lines_;
  if (line.Cleared()) {
    // A marker is put on the series of all kinds, and returning here keeps it out of the runs, the
    // days and the weak scorer.
    for (KindFigures& k : kinds_) {
      k.speed.MarkCleared(static_cast<size_t>(k.runs));
      k.accuracy.MarkCleared(static_cast<size_t>(k.runs));
      k.effective_speed.MarkCleared(static_cast<size_t>(k.runs));
    }
    return;
  }
  any_run_ = true;
  weak_.Add(line);
  const std::string day = line.Day();
  if (line.seconds > 0) AddDay(day, line);
  // A run of no known kind has by now counted for any_run, the weak items and the days; it has no
  // series to go to.
  if (!line.run_kind) return;
  KindFigures& k = kinds_[static_cast<size_t>(*line.run_kind)];
  ++k.runs;
  k.best = std::max(k.best, line.speed);
  k.latest = line.speed;
  sv::AddFigure(&k.seconds, line.seconds);
  k.speed.Add(static_cast<double>(line.speed), line.time, day, line.abandoned);
  if (line.accuracy) k.accuracy.Add(*line.accuracy, line.time, day, line.abandoned);
  if (line.effective_speed)
    k.effective_speed.Add(static_cast<double>(*line.effective_speed), line.time, day, line.abandoned);
}

}  // namespace report
