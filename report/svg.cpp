/*
 * Turns lists of figures into inline SVG text, built up by appending to one string and returned
 * whole. The three plots share a path: collect the values, derive an axis from them, open the
 * picture, draw grid and day labels, then the marks. Each entry gets an equal slot of the plot
 * width, and slot centres place points and labels alike. SVG paints in document order, so the
 * marks come after the grid and lie over it. The keyboard chart uses only the opening helper and
 * lays out its own keys.
 */
#include "report/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "report/encoding.h"

namespace report {
namespace {

// Formats coordinates, ticks and minutes with at most one decimal, dropping a trailing ".0": 56
// gives "56", 3.46 gives "3.5". Figures meant to be read exactly go through Shown instead.
std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  std::string s = buf;
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

// A value as the tutor showed it (speeds are whole, accuracies have two places).
std::string Shown(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// A step of 1, 2 or 5 times a power of ten giving about five ticks over span.
double NiceStep(double span) {
  // The floor on span keeps log10 away from zero. A span of 130 gives raw 26 and mag 10; 10 and 20
  // are too small, so the step is 50.
  const double raw = std::max(span, 1e-9) / 5;
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  // The step never falls below 1, so small spans get fewer ticks rather than fractional ones.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * mag >= raw) return std::max(m * mag, 1.0);
  // Reached only if rounding in log10 or pow leaves even 10 * mag just short of raw.
  return 10 * mag;
}

// The value range and tick distance of a plot. hi must stay above lo, since Frame::Y divides by
// their difference.
struct Axis {
  double lo = 0, hi = 1, step = 1;
};

// Chooses the axis for a set of values; an empty set counts as a lone 0 and still yields a usable
// range.
Axis ValueAxis(const std::vector<double>& values, bool percent) {
  const double top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  const double bottom = values.empty() ? 0 : *std::min_element(values.begin(), values.end());
  Axis a;
  if (percent) {
    a.hi = 100;
    // Starts at the ten below the lowest value, so small differences near 100 stay visible: a
    // lowest value of 87.5 gives 80 to 100 in steps of 5. The cap of 90 keeps a range of ten when
    // every value is 100.
    a.lo = std::clamp(std::floor(bottom / 10) * 10, 0.0, 90.0);
    a.step = NiceStep(a.hi - a.lo);
    return a;
  }
  // Zero is always on this axis; the bars of DayBars stand on it.
  a.lo = std::min(0.0, bottom);
  a.step = NiceStep(std::max(top, 1.0) - a.lo);
  // Rounds the top up to a whole step: a greatest value of 130 with step 50 ends at 150. Taking at
  // least 1 as the top keeps the range from collapsing when all values are 0.
  a.hi = std::max(std::ceil(std::max(top, 1.0) / a.step) * a.step, a.step);
  return a;
}

// The plot area inside the picture, in SVG user units.
struct Frame {
  double width = 720, height = 250;
  double left = 56, right = 16, top = 28, bottom = 40;
  double PlotWidth() const { return width - left - right; }
  double PlotHeight() const { return height - top - bottom; }
  // SVG's y grows downwards, hence the 1 minus: a.lo falls on the bottom edge of the plot area and
  // a.hi on its top. With the default sizes and an axis of 0 to 150, the value 75 lands at 28 +
  // 182 * 0.5 = 119.
  double Y(const Axis& a, double v) const {
    return top + PlotHeight() * (1 - (v - a.lo) / (a.hi - a.lo));
  }
};

// The title is escaped here, but cls and attrs go in as they are: callers escape what they put
// into attrs and begin it with a space. The caller also closes the svg element.
std::string OpenSvg(const Frame& f, const std::string& cls, const std::string& attrs,
                    const std::string& title) {
  // Inline SVG in HTML needs no namespace, and the page names no address.
  return "<svg class=\"" + cls + "\" viewBox=\"0 0 " +
         Num(f.width) + " " + Num(f.height) + "\" role=\"img\" aria-label=\"" + HtmlEscape(title) +
         "\"" + attrs + ">\n";
}

std::string ValueGrid(const Frame& f, const Axis& a, const std::string& unit) {
  std::string s;
  // The small allowance keeps the top line when repeated addition drifts slightly past a.hi.
  for (double v = a.lo; v <= a.hi + a.step / 1000; v += a.step) {
    const double y = f.Y(a, v);
    s += "<line class=\"grid\" x1=\"" + Num(f.left) + "\" x2=\"" + Num(f.width - f.right) +
         "\" y1=\"" + Num(y) + "\" y2=\"" + Num(y) + "\"/>";
    s += "<text class=\"tick\" x=\"" + Num(f.left - 6) + "\" y=\"" + Num(y + 4) +
         "\" text-anchor=\"end\">" + Num(v) + "</text>\n";
  }
  s += "<text class=\"unit\" x=\"" + Num(f.left) + "\" y=\"16\">" + HtmlEscape(unit) + "</text>\n";
  return s;
}

// Day labels under the slots where a new day starts, leaving out those that
// would run into the one before.
std::string DayLabels(const Frame& f, const std::vector<std::string>& days) {
  std::string s;
  // The same slot width as the plots compute, so labels sit under their points; at least one slot
  // avoids dividing by zero.
  const double slot = f.PlotWidth() / static_cast<double>(std::max<size_t>(days.size(), 1));
  // Far enough left that the first label is always drawn.
  double last_x = -1e9;
  for (size_t i = 0; i < days.size(); ++i) {
    if (i > 0 && days[i] == days[i - 1]) continue;
    const double x = f.left + (static_cast<double>(i) + 0.5) * slot;
    // The distance counts from the last label drawn, not the last day seen. With 60 different days
    // a slot is 10.8 wide, so every fifth day is labelled, 54 apart.
    if (x - last_x < 44) continue;
    last_x = x;
    // "2026-12-21" as "12-21"; a month, a year or a day that is no date as it stands.
    const bool ascii = std::all_of(days[i].begin(), days[i].end(), [](char c) { return c > 0; });
    // size() counts bytes, so a short non-ASCII text can also be ten long; cutting it at byte 5
    // could split a UTF-8 character.
    const std::string label = days[i].size() == 10 && ascii ? days[i].substr(5) : days[i];
    s += "<text class=\"day-label\" x=\"" + Num(x) + "\" y=\"" + Num(f.height - f.bottom + 16) +
         "\" text-anchor=\"middle\">" + HtmlEscape(label) + "</text>\n";
  }
  return s;
}

}  // namespace

std::string LinePlot(const PlotSetup& plot, const std::vector<PlotPoint>& points) {
  Frame f;
  std::vector<double> values;
  std::vector<std::string> days;
  for (const PlotPoint& p : points) {
    values.push_back(p.value);
    days.push_back(p.day);
  }
  const Axis a = ValueAxis(values, plot.percent);
  const size_t n = points.size();
  const double slot = f.PlotWidth() / static_cast<double>(std::max<size_t>(n, 1));
  auto x_of = [&](size_t i) { return f.left + (static_cast<double>(i) + 0.5) * slot; };

  std::string s = OpenSvg(f, "plot",
                          " data-kind=\"" + HtmlEscape(plot.kind) + "\" data-measure=\"" +
                              HtmlEscape(plot.measure) + "\" data-runs=\"" + std::to_string(n) + "\"",
                          plot.title);
  s += ValueGrid(f, a, plot.unit);
  s += DayLabels(f, days);
  for (size_t b : plot.cleared_before) {
    // A marker before the first run or past the last has no runs on both sides to separate.
    if (b == 0 || b >= n) continue;
    // The left edge of slot b, halfway between two runs: with 10 runs and b = 3, x is 250.4,
    // between points at 218 and 282.8.
    const double x = f.left + static_cast<double>(b) * slot;
    s += "<line class=\"cleared\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(f.top) +
         "\" y2=\"" + Num(f.height - f.bottom) + "\"><title>纪录清零</title></line>\n";
  }
  if (n > 1) {
    s += "<polyline class=\"line\" points=\"";
    for (size_t i = 0; i < n; ++i) s += Num(x_of(i)) + "," + Num(f.Y(a, values[i])) + " ";
    s += "\"/>\n";
  }
  // max_element returns the first of equal values, so a later tie does not take the mark. With no
  // points this is 0, and nothing below reads it.
  const size_t best = static_cast<size_t>(std::max_element(values.begin(), values.end()) - values.begin());
  const double r = n > 150 ? 2 : 3.5;
  for (size_t i = 0; i < n; ++i) {
    const PlotPoint& p = points[i];
    std::string cls = "run";
    if (p.abandoned) cls += " abandoned";
    if (i == best) cls += " best";
    const std::string shown = Shown(p.value) + (plot.percent ? "%" : "");
    s += "<circle class=\"" + cls + "\" cx=\"" + Num(x_of(i)) + "\" cy=\"" + Num(f.Y(a, p.value)) +
         "\" r=\"" + Num(i == best ? 6 : r) + "\" data-run=\"" + std::to_string(i + 1) +
         "\" data-time=\"" + HtmlEscape(p.time) + "\" data-value=\"" + Shown(p.value) + "\"><title>" +
         HtmlEscape(p.time) + "  " + shown + (p.abandoned ? "（中途关闭）" : "") +
         (i == best ? "  最佳" : "") + "</title></circle>\n";
  }
  if (n > 0) {
    // The label is centred on its point but kept 30 units inside the plot's sides, so it isn't cut
    // off at the first or last run.
    const double bx = std::clamp(x_of(best), f.left + 30, f.width - f.right - 30);
    s += "<text class=\"best-label\" x=\"" + Num(bx) + "\" y=\"" + Num(f.Y(a, values[best]) - 11) +
         "\" text-anchor=\"middle\">最佳 " + Shown(values[best]) + (plot.percent ? "%" : "") + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

std::string PeriodPlot(const PlotSetup& plot, const std::vector<PeriodFigure>& periods, Period period) {
  Frame f;
  std::vector<double> values;
  std::vector<std::string> days;
  for (const PeriodFigure& p : periods) {
    // Both figures go into the axis, so the medians and the best runs fit the same scale.
    values.push_back(p.median);
    values.push_back(p.best);
    days.push_back(p.key);
  }
  const Axis a = ValueAxis(values, plot.percent);
  const size_t n = periods.size();
  const double slot = f.PlotWidth() / static_cast<double>(std::max<size_t>(n, 1));
  auto x_of = [&](size_t i) { return f.left + (static_cast<double>(i) + 0.5) * slot; };
  // Indexed by the numeric value of Period, so the order must follow the enumerators and a new one
  // needs a name here.
  static const char* const kPeriodNames[] = {"day", "month", "year", "span"};
  std::string s = OpenSvg(f, "plot by-period",
                          " data-kind=\"" + HtmlEscape(plot.kind) + "\" data-measure=\"" +
                              HtmlEscape(plot.measure) + "\" data-period=\"" +
                              kPeriodNames[static_cast<int>(period)] + "\" data-points=\"" +
                              std::to_string(n) + "\"",
                          plot.title);
  s += ValueGrid(f, a, plot.unit);
  s += DayLabels(f, days);
  for (size_t i = 1; i < n; ++i) {
    if (!periods[i].cleared_before) continue;
    const double x = f.left + static_cast<double>(i) * slot;
    s += "<line class=\"cleared\" x1=\"" + Num(x) + "\" x2=\"" + Num(x) + "\" y1=\"" + Num(f.top) +
         "\" y2=\"" + Num(f.height - f.bottom) + "\"><title>纪录清零</title></line>\n";
  }
  if (n > 1) {
    s += "<polyline class=\"line\" points=\"";
    for (size_t i = 0; i < n; ++i) s += Num(x_of(i)) + "," + Num(f.Y(a, periods[i].median)) + " ";
    s += "\"/>\n";
  }
  size_t best = 0;
  // The strict comparison keeps the earliest period on a tie, as LinePlot does for runs.
  for (size_t i = 1; i < n; ++i)
    if (periods[i].best > periods[best].best) best = i;
  const char* unit = plot.percent ? "%" : "";
  const double r = n > 150 ? 2 : 3.5;
  for (size_t i = 0; i < n; ++i) {
    const PeriodFigure& p = periods[i];
    const std::string when = HtmlEscape(p.key);
    s += "<circle class=\"median\" cx=\"" + Num(x_of(i)) + "\" cy=\"" + Num(f.Y(a, p.median)) + "\" r=\"" +
         Num(r) + "\" data-period=\"" + when + "\" data-runs=\"" + std::to_string(p.runs) +
         "\" data-value=\"" + Shown(p.median) + "\"><title>" + when + "  " + std::to_string(p.runs) +
         " 次，中位数 " + Shown(p.median) + unit + "</title></circle>\n";
    // The std::string is needed: without it the + would join two character pointers, which does
    // not compile. This circle follows the median's, so it lies on top where the two coincide.
    s += std::string("<circle class=\"period-best") + (i == best ? " best" : "") + "\" cx=\"" + Num(x_of(i)) +
         "\" cy=\"" + Num(f.Y(a, p.best)) + "\" r=\"" + Num(i == best ? 6 : r) + "\" data-period=\"" + when +
         "\" data-time=\"" + HtmlEscape(p.best_time) + "\" data-value=\"" + Shown(p.best) + "\"><title>" +
         HtmlEscape(p.best_time) + "  最好 " + Shown(p.best) + unit + "</title></circle>\n";
  }
  if (n > 0) {
    const double bx = std::clamp(x_of(best), f.left + 30, f.width - f.right - 30);
    s += "<text class=\"best-label\" x=\"" + Num(bx) + "\" y=\"" + Num(f.Y(a, periods[best].best) - 11) +
         "\" text-anchor=\"middle\">最佳 " + Shown(periods[best].best) + unit + "</text>\n";
  }
  s += "</svg>\n";
  return s;
}

std::string DayBars(const std::vector<DayBar>& bars) {
  Frame f;
  f.height = 220;
  std::vector<double> minutes;
  std::vector<std::string> days;
  for (const DayBar& d : bars) {
    minutes.push_back(static_cast<double>(d.seconds) / 60);
    days.push_back(d.day);
  }
  const Axis a = ValueAxis(minutes, false);
  const double slot = f.PlotWidth() / static_cast<double>(std::max<size_t>(bars.size(), 1));
  // Bars take 70% of their slot, but never less than one unit; that floor applies from 454 bars
  // on.
  const double width = std::max(slot * 0.7, 1.0);
  std::string s = OpenSvg(f, "plot days", " data-days=\"" + std::to_string(bars.size()) + "\"",
                          "每天的练习时间");
  s += ValueGrid(f, a, "分钟");
  s += DayLabels(f, days);
  for (size_t i = 0; i < bars.size(); ++i) {
    const double x = f.left + (static_cast<double>(i) + 0.5) * slot - width / 2;
    const double y = f.Y(a, minutes[i]);
    // SVG rectangles are placed by their top left corner, so the bar starts at its value's y and
    // reaches down to the y of zero.
    s += "<rect class=\"day\" x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(width) +
         "\" height=\"" + Num(f.Y(a, 0) - y) + "\" data-day=\"" + HtmlEscape(bars[i].day) +
         "\" data-seconds=\"" + std::to_string(bars[i].seconds) + "\"><title>" +
         HtmlEscape(bars[i].day) + "  " + Num(minutes[i]) + " 分钟  " + HtmlEscape(bars[i].detail) +
         "</title></rect>\n";
  }
  s += "</svg>\n";
  return s;
}

std::string KeyboardChart(const std::vector<RootOnKey>& roots) {
  static const char* const kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // The shift of each row to the right, in key widths including the gap.
  static const double kIndent[] = {0, 0.3, 0.8};
  const double key_w = 88, key_h = 100, gap = 6;
  Frame f;
  f.width = 10 * (key_w + gap) + gap;
  f.height = 3 * (key_h + gap) + gap;
  // Holds pointers into roots, which outlives the map. Roots whose key is not on one of the three
  // rows are grouped but never drawn.
  std::map<char, std::vector<const RootOnKey*>> on_key;
  for (const RootOnKey& r : roots) on_key[r.key].push_back(&r);

  std::string s = OpenSvg(f, "keyboard", "", "字元键盘图");
  for (int row = 0; row < 3; ++row) {
    const char* keys = kRows[row];
    for (int i = 0; keys[i] != 0; ++i) {
      const char key = keys[i];
      const double x = gap + (kIndent[row] + i) * (key_w + gap);
      const double y = gap + row * (key_h + gap);
      s += "<g class=\"key\" data-key=\"";
      // Appended on its own because adding a char to a string literal would move the pointer
      // instead of joining text.
      s += key;
      s += "\"><rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(key_w) + "\" height=\"" +
           Num(key_h) + "\" rx=\"6\"/>";
      s += "<text class=\"key-letter\" x=\"" + Num(x + 6) + "\" y=\"" + Num(y + 17) + "\">";
      s += key;
      s += "</text>";
      if (key == 'a') {
        s += "<text class=\"root\" x=\"" + Num(x + 8) + "\" y=\"" + Num(y + 44) + "\">符号</text>";
      }
      const std::vector<const RootOnKey*>& list = on_key[key];
      // Five roots a line fill a key; a key with more gets smaller ones.
      const size_t cols = std::max<size_t>(5, static_cast<size_t>(std::ceil(std::sqrt(list.size() * 1.3))));
      // 76 is the key's width of 88 less a margin of 6 on either side.
      const double cell = 76.0 / static_cast<double>(cols);
      const std::string size = cols > 5 ? " font-size=\"" + Num(cell * 0.92) + "\"" : "";
      for (size_t k = 0; k < list.size(); ++k) {
        const double rx = x + 6 + static_cast<double>(k % cols) * cell;
        const double ry = y + 40 + static_cast<double>(k / cols) * cell * 1.2;
        s += "<text class=\"root\" x=\"" + Num(rx) + "\" y=\"" + Num(ry) + "\"" + size + ">";
        if (!list[k]->hint.empty()) s += "<title>" + HtmlEscape(list[k]->hint) + "</title>";
        s += HtmlEscape(list[k]->root) + "</text>";
      }
      s += "</g>\n";
    }
  }
  s += "</svg>\n";
  return s;
}

}  // namespace report
