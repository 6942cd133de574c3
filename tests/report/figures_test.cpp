// The report's figures gathered line by line against the same figures taken
// from the whole history as the old reader held it: each kind's runs, best
// and latest speed and time, its plot point by point (or day by day past
// the points a plot shows), the practice time per day and the weak items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "progress/history.h"
#include "report/figures.h"
#include "tests/progress/old_history.h"
#include "tests/support/test_machine.h"

namespace {

using sv::HistoryEntry;
using sv::RunKind;

// Runs of one learner and a few of another, several a day, with damaged
// lines and cleared records among them.
std::string History(unsigned seed, int runs, int per_day) {
  std::mt19937 rng(seed);
  const char* kinds[] = {"roots", "characters", "words", "article", "free"};
  const char* items[] = {"的", "一", "，", "口", "A", "字"};
  std::string text;
  for (int i = 0; i < runs; ++i) {
    // Whole division keeps per_day runs in a row on one day: 300 runs at 7 a day fill 43 days,
    // 6000 at 40 fill 150.
    const int day = i / per_day;
    char when[40];
    // Months of 28 days keep every date real; day 149 is 2025-06-10. The hour follows i and not
    // the place in the day, so times can run backwards within a day while the days stay in order.
    std::snprintf(when, sizeof when, "2025-%02d-%02dT%02d:00:00", 1 + day / 28 % 12, 1 + day % 28, i % 24);
    const std::string learner = rng() % 5 == 0 ? "5a" : "4c49";
    const std::string kind = rng() % 40 == 0 ? "cleared" : kinds[rng() % 5];
    std::string line = std::string(R"({"v":1,"time":")") + when + R"(","learner":"x","learner_gb":")" + learner +
                       R"(","kind":")" + kind + R"(","seconds":)" + std::to_string(rng() % 300) +
                       R"(,"count":9,"speed":)" + std::to_string(rng() % 60) +
                       R"(,"errors":{")" + items[rng() % 6] + R"(":)" + std::to_string(1 + rng() % 3) +
                       R"(},"hints":{")" + items[rng() % 6] + R"(":1})";
    if (kind == "article")
      line += R"(,"accuracy":")" + std::to_string(50 + rng() % 50) + R"(.25","effective_speed":)" +
              std::to_string(rng() % 50);
    if (rng() % 30 == 0) line += R"(,"abandoned":true)";
    line += "}";
    // The cut comes after the closing brace is added, so what is left is half an object, which
    // both readers have to pass over alike.
    if (rng() % 100 == 0) line.resize(line.size() / 2);
    text += line + "\n";
  }
  return text;
}

// The vector is taken by value because it is sorted here, and it must not be empty. For 3 values
// both indices are 1, for 4 they are 1 and 2, so an even count gives the mean of the middle two.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

void ExpectSeries(const report::Series& series, const std::vector<const HistoryEntry*>& runs,
                  std::optional<double> (*value)(const HistoryEntry&)) {
  // Runs without the value, such as those with no accuracy, are left out first, so the series must
  // count only the runs that have one.
  std::vector<const HistoryEntry*> valued;
  for (const HistoryEntry* r : runs)
    if (value(*r)) valued.push_back(r);
  ASSERT_EQ(series.runs(), static_cast<long>(valued.size()));
  // Until the series goes by period it keeps one point for each run, in the order of the file.
  if (!series.by_period()) {
    ASSERT_EQ(series.points().size(), valued.size());
    for (size_t i = 0; i < valued.size(); ++i) {
      EXPECT_EQ(series.points()[i].value, *value(*valued[i]));
      EXPECT_EQ(series.points()[i].time, valued[i]->time);
      EXPECT_EQ(series.points()[i].abandoned, valued[i]->abandoned);
    }
    return;
  }
  // The map sorts its keys, and year-first dates sort as text in date order, so the periods are
  // expected oldest first.
  std::map<std::string, std::vector<double>> by_day;
  for (const HistoryEntry* r : valued) by_day[r->Day()].push_back(*value(*r));
  report::Period period = report::Period::Day;
  const std::vector<report::PeriodFigure> periods = series.Periods(&period);
  ASSERT_EQ(period, report::Period::Day);
  ASSERT_EQ(periods.size(), by_day.size());
  size_t k = 0;
  for (const auto& [day, values] : by_day) {
    const report::PeriodFigure& p = periods[k++];
    EXPECT_EQ(p.key, day);
    EXPECT_EQ(p.runs, static_cast<long>(values.size()));
    // Exact equality works here: speeds are whole and accuracies end in .25, which a double holds
    // without rounding, as it does the mean of two of them.
    EXPECT_EQ(p.median, Median(values)) << day;
    EXPECT_EQ(p.best, *std::max_element(values.begin(), values.end())) << day;
  }
}

TEST(ReportFigures, GivenHistoriesOfFewAndManyRunsWhenStreamedThenTheFiguresAreThoseOfTheWholeHistory) {
  svtest::TempDir dir;
  // The first history leaves each kind well under 500 runs, so its plots go run by run; the second
  // gives each kind roughly 900, so they go by day.
  for (const auto& [runs, per_day] : {std::pair{300, 7}, std::pair{6000, 40}}) {
    SCOPED_TRACE(std::to_string(runs) + " runs");
    dir.Write("history.jsonl", History(static_cast<unsigned>(runs), runs, per_day));
    const std::vector<HistoryEntry> all = oracle::ReadHistory(sv::kHistoryFile);
    report::LearnerFigures figures;
    sv::ReadHistoryLines(sv::kHistoryFile, [&](const HistoryEntry& e) {
      // Cleared records of this learner are passed on too. The expected figures below leave them
      // out, so Add has to do the same by itself.
      if (e.learner_hex == "4c49") figures.Add(e);
    });
    std::vector<const HistoryEntry*> mine, lines;
    std::map<std::string, long> seconds_by_day;
    for (const HistoryEntry& e : all) {
      if (e.learner_hex != "4c49") continue;
      lines.push_back(&e);
      if (e.Cleared()) continue;
      mine.push_back(&e);
      // Runs of zero seconds make no entry, so a day that has no others must be missing from the
      // figures as well, since the two maps are compared whole.
      if (e.seconds > 0) seconds_by_day[e.Day()] += e.seconds;
    }
    for (const sv::RunKindNames& names : sv::kRunKinds) {
      SCOPED_TRACE(names.id);
      std::vector<const HistoryEntry*> runs_of;
      for (const HistoryEntry* e : mine)
        if (e->run_kind == names.kind) runs_of.push_back(e);
      const report::KindFigures& k = figures.kind(names.kind);
      ASSERT_EQ(k.runs, static_cast<long>(runs_of.size()));
      long best = 0, seconds = 0;
      for (const HistoryEntry* e : runs_of) best = std::max(best, e->speed), seconds += e->seconds;
      EXPECT_EQ(k.best, best);
      EXPECT_EQ(k.seconds, seconds);
      EXPECT_EQ(k.latest, runs_of.back()->speed);
      ExpectSeries(k.speed, runs_of, [](const HistoryEntry& e) { return std::optional<double>(e.speed); });
      // Only article lines are written with an accuracy, so for the other kinds this checks that
      // the series stays empty.
      ExpectSeries(k.accuracy, runs_of, [](const HistoryEntry& e) { return e.accuracy; });
    }
    std::map<std::string, long> got_days;
    // The figures split each day's seconds by kind; adding them up again gives the plain total per
    // day to compare.
    for (const auto& [day, kinds] : figures.days())
      for (const auto& [kind, s] : kinds) got_days[day] += s;
    EXPECT_EQ(got_days, seconds_by_day);
    // The weak items: the same, with scores equal to within rounding.
    const std::vector<sv::WeakItem> want = oracle::WeakestItems(mine, 30);
    const std::vector<sv::WeakItem> got = figures.weak().Weakest(30);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].item, want[i].item);
      // The tolerance grows with the score, so large and small scores are held to the same
      // relative precision, while order and counts must match exactly.
      EXPECT_NEAR(got[i].score, want[i].score, 1e-9 * want[i].score);
      EXPECT_EQ(std::make_tuple(got[i].errors, got[i].hints, got[i].as_root),
                std::make_tuple(want[i].errors, want[i].hints, want[i].as_root));
    }
  }
}

// Past 500 runs a plot goes by day; past 500 days by month, then by year.
TEST(ReportFigures, GivenRunsOverManyDaysWhenDrawnByPeriodThenThePeriodsGrowUntilAPlotHoldsThem) {
  const struct {
    int days;
    report::Period period;
    // With 30-day months and 360-day years, 900 days make 30 months. 30000 days make 1000 months,
    // still past 500, so they go by year: 30000 / 360 = 83.3, which touches 84 years.
    size_t points;
  } cases[] = {{400, report::Period::Day, 400}, {900, report::Period::Month, 30}, {30000, report::Period::Year, 84}};
  for (const auto& c : cases) {
    report::Series s;
    for (int d = 0; d < c.days; ++d) {
      const std::string day = [&] {
        char b[32];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", 2000 + d / 360, 1 + d / 30 % 12, 1 + d % 30);
        return std::string(b);
      }();
      s.Add(d % 7, day + "T10:00:00", day, false);
      // Two runs a day put even the 400-day case past 500 runs. The day's other value is at most
      // 6, so 100 must be the best of whatever period the day falls in.
      s.Add(100, day + "T11:00:00", day, false);
    }
    report::Period period = report::Period::Day;
    const std::vector<report::PeriodFigure> periods = s.Periods(&period);
    EXPECT_EQ(period, c.period) << c.days;
    EXPECT_EQ(periods.size(), c.points) << c.days;
    EXPECT_LE(periods.size(), report::kPlotPoints);
    EXPECT_EQ(periods.front().best, 100);
  }
  // Days that are no dates still end in at most a plot's points.
  report::Series odd;
  // 7919 shares no factor with 20000, so the remainders take each value from 0 to 19999 once:
  // 20000 different days, added out of order. The largest product, about 158 million, still fits
  // an int.
  for (int k = 0; k < 20000; ++k) odd.Add(k, "?", "d" + std::to_string(k * 7919 % 20000), false);
  report::Period period = report::Period::Day;
  EXPECT_LE(odd.Periods(&period).size(), report::kPlotPoints);
  EXPECT_EQ(period, report::Period::Span);
}

}  // namespace
