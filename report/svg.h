// The page's pictures, drawn here as inline SVG: a plot of one measure per
// run, bars of practice time per day, the keyboard with its roots.
#pragma once

#include <string>
#include <vector>

#include "report/code_data.h"
#include "report/figures.h"

namespace report {

struct PlotSetup {
  std::string kind;     // data-kind of the plot
  std::string measure;  // data-measure: speed, accuracy, effective_speed
  std::string title;    // what the plot shows, for screen readers
  std::string unit;     // over the value axis
  bool percent = false; // the value axis ends at 100
  // Runs before which the learner's records were cleared (index of the
  // first run after the marker).
  std::vector<size_t> cleared_before;
};

// One point per run, left to right in run order, joined by a line; the best
// (first greatest) value is marked and labelled.
std::string LinePlot(const PlotSetup& plot, const std::vector<PlotPoint>& points);

// One point a period, left to right: the median of its runs, joined by a
// line, and its best run above it; the best of all marked and labelled.
std::string PeriodPlot(const PlotSetup& plot, const std::vector<PeriodFigure>& periods, Period period);

struct DayBar {
  std::string day;     // or the month, year or first day of a span
  long seconds = 0;
  std::string detail;  // the tooltip: the time by drill
};
std::string DayBars(const std::vector<DayBar>& days);

// The keys a..z on a QWERTY keyboard, each with its roots.
std::string KeyboardChart(const std::vector<RootOnKey>& roots);

}  // namespace report
