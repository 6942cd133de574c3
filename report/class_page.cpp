/*
 * Gathers per-learner and class-wide figures from history lines and renders them as one HTML page.
 * Registered learners are added first so that they lead the tables; each history line then finds
 * or creates its learner, and feeds the totals, the per-kind speeds, the weekly times and a shared
 * weak-character scorer. Weeks are keyed by the date of their Monday, worked out through day
 * numbers. The page builder only reads the finished figures, so all lines must have been added
 * before it is called.
 */
#include "report/class_page.h"

#include <algorithm>
#include <cstdio>

#include "progress/text.h"
#include "report/encoding.h"
#include "report/page.h"

namespace report {
namespace {

constexpr size_t kClassWeakShown = 30;

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian
// calendar).
long DaysOf(long y, long m, long d) {
  // Years are counted from March, which puts the leap day at the very end; January and February
  // belong to the year before.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // March is month 0 here, and (153 * month + 2) / 5 gives the days before a month. For December
  // 21 the month is 9, so 275 + 21 - 1 = 295.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days; 719468 is the distance from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

std::string DateOf(long z) {
  z += 719468;
  // Division truncates toward zero, so a negative day number is shifted first to land in the era
  // below.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // The corrections take out the leap days, so that the last day of a leap year is not counted
  // into the next one.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp + (mp < 10 ? 3 : -9);
  char buf[80];
  // Months 10 and 11 of the March-based year are January and February, which belong to the next
  // civil year; hence the added one.
  std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld", yoe + era * 400 + (m <= 2), m, d);
  return buf;
}

std::string Minutes(long seconds) {
  char buf[48];
  // Part minutes are dropped: 59 seconds show as 0 minutes, 3700 as 1 hour 1 minute.
  if (seconds < 3600)
    std::snprintf(buf, sizeof buf, "%ld 分", seconds / 60);
  else
    std::snprintf(buf, sizeof buf, "%ld 小时 %ld 分", seconds / 3600, seconds / 60 % 60);
  return buf;
}

std::string Num(long v) { return "<td class=\"num\">" + std::to_string(v) + "</td>"; }

}  // namespace

std::string WeekOf(const std::string& day) {
  static const char kShape[] = "dddd-dd-dd";
  if (day.size() != 10) return {};
  // Checking the shape first means std::stol below is given digits only and cannot throw.
  for (size_t i = 0; i < 10; ++i)
    if (kShape[i] == 'd' ? day[i] < '0' || day[i] > '9' : day[i] != '-') return {};
  auto number = [&](size_t at, size_t n) { return std::stol(day.substr(at, n)); };
  const long y = number(0, 4), m = number(5, 2), d = number(8, 2);
  if (m < 1 || m > 12 || d < 1 || d > 31) return {};
  const long days = DaysOf(y, m, d);
  // The added 7 keeps the remainder from going negative for days before 1970. 2026-12-21 is day
  // 20808, whose remainder is 4; (4 + 7 + 3) % 7 is 0, so it is its own Monday.
  const long weekday = ((days % 7) + 7 + 3) % 7;  // 1970-01-01 was a Thursday; Monday is 0
  return DateOf(days - weekday);
}

// Keeps the run filter and GB2312 keys of character practice, but a half-life of 0 makes the decay
// factor 1, so a score is simply errors plus hints.
ClassFigures::ClassFigures() : weak_([] {
  sv::WeakScoring s = sv::CharacterScoring();
  s.half_life_runs = 0;  // a class's runs weigh alike
  return s;
}()) {}

void ClassFigures::AddRegistered(const std::string& name_gb, const std::string& name) {
  // The size before the push is the index the new learner will get, so the push must follow
  // whenever the name is fresh. A repeated name keeps its first place.
  auto [it, fresh] = by_name_.try_emplace(name_gb, learners_.size());
  if (!fresh) return;
  learners_.push_back({});
  learners_.back().name = name;
  learners_.back().registered = true;
}

// A name not in the registry gets a row after those already there, with `registered` left false.
// The reference points into a vector and holds only until the next learner is added.
ClassLearner& ClassFigures::LearnerOf(const sv::HistoryEntry& line) {
  auto [it, fresh] = by_name_.try_emplace(line.learner_gb, learners_.size());
  if (fresh) {
    learners_.push_back({});
    learners_.back().name = line.learner;
  }
  return learners_[it->second];
}

void ClassFigures::Add(const sv::HistoryEntry& line) {
  // A cleared marker is no run: it adds nothing, and figures gathered before it stay.
  if (line.Cleared()) return;
  ClassLearner& l = LearnerOf(line);
  weak_.Add(line);
  ++l.runs;
  sv::AddFigure(&l.seconds, line.seconds);
  // Takes the last line's time without comparing, as does `latest` below, so both rely on lines
  // arriving in file order.
  l.latest_time = line.time;
  // A run without a kind still counts in the runs and time above, but has no speed column to go
  // to.
  if (line.run_kind) {
    ClassKind& k = l.kinds[static_cast<size_t>(*line.run_kind)];
    ++k.runs;
    k.best = std::max(k.best, line.speed);
    k.latest = line.speed;
  }
  // A run of no duration is counted above but must not open a week or move the latest one.
  if (line.seconds <= 0) return;
  const std::string day = line.Day();
  if (day != last_day_) {
    last_day_ = day;
    last_week_ = WeekOf(day);
  }
  const std::string& week = last_week_;
  if (week.empty()) return;
  // Zero-padded year-month-day strings sort as dates do, so comparing text is enough here, and the
  // first key of the weeks map is the oldest Monday.
  latest_week_ = std::max(latest_week_, week);
  sv::AddFigure(&l.weeks[week], line.seconds);
  // The learner's latest weeks hold all of theirs among the history's latest.
  while (l.weeks.size() > kClassWeeks) l.weeks.erase(l.weeks.begin());
}

std::vector<std::string> ClassFigures::Weeks() const {
  std::vector<std::string> weeks;
  if (latest_week_.empty()) return weeks;
  int y = 0, m = 0, d = 0;
  std::sscanf(latest_week_.c_str(), "%4d-%2d-%2d", &y, &m, &d);
  const long last = DaysOf(y, m, d);
  // With 8 weeks, k runs from 7 to 0: from 49 days before the latest Monday up to that Monday.
  // Weeks without practice are listed too.
  for (long k = static_cast<long>(kClassWeeks) - 1; k >= 0; --k) weeks.push_back(DateOf(last - 7 * k));
  return weeks;
}

}  // namespace report

namespace report {
namespace {

std::string LearnerTable(const ClassFigures& in, const std::vector<std::string>& weeks) {
  std::string s =
      "<table class=\"class-list\"><tr><th>姓名</th><th class=\"num\">次数</th><th class=\"num\">练习时间</th>"
      "<th>最近一次</th>";
  for (const std::string& w : weeks) s += "<th class=\"num week\">" + HtmlEscape(w.substr(5)) + " 起</th>";
  s += "</tr>\n";
  for (const ClassLearner& l : in.learners()) {
    s += "<tr class=\"learner-row\" data-name=\"" + HtmlEscape(l.name) + "\" data-runs=\"" +
         std::to_string(l.runs) + "\"><td>" + HtmlEscape(l.name) + "</td>" + Num(l.runs) +
         "<td class=\"num\">" + Minutes(l.seconds) + "</td><td>" +
         (l.latest_time.empty() ? std::string("—") : HtmlEscape(l.latest_time)) + "</td>";
    for (const std::string& w : weeks) {
      auto it = l.weeks.find(w);
      // A week the learner did not practise has no map entry; it shows a dash but still carries 0
      // in data-seconds.
      const long seconds = it == l.weeks.end() ? 0 : it->second;
      s += "<td class=\"num week\" data-week=\"" + w + "\" data-seconds=\"" + std::to_string(seconds) + "\">" +
           (seconds ? Minutes(seconds) : std::string("—")) + "</td>";
    }
    s += "</tr>\n";
  }
  return s + "</table>\n";
}

std::string SpeedTable(const ClassFigures& in) {
  std::string s = "<table class=\"class-speeds\"><tr><th rowspan=\"2\">姓名</th>";
  for (const sv::RunKindNames& names : sv::kRunKinds)
    s += std::string("<th colspan=\"2\">") + names.title + "</th>";
  s += "</tr>\n<tr>";
  for (size_t k = 0; k < sv::kRunKindCount; ++k) s += "<th class=\"num\">最佳</th><th class=\"num\">最近</th>";
  s += "</tr>\n";
  for (const ClassLearner& l : in.learners()) {
    s += "<tr class=\"speed-row\" data-name=\"" + HtmlEscape(l.name) + "\"><td>" + HtmlEscape(l.name) + "</td>";
    for (const sv::RunKindNames& names : sv::kRunKinds) {
      // Indexed by the kind's enum value, as Add stores it, while the columns follow the order of
      // kRunKinds.
      const ClassKind& k = l.kinds[static_cast<size_t>(names.kind)];
      if (k.runs == 0) {
        // A kind never run still fills both its cells, or later speeds would slide under the wrong
        // heading.
        s += "<td class=\"num\">—</td><td class=\"num\">—</td>";
        continue;
      }
      s += "<td class=\"num\" data-kind=\"" + std::string(names.id) + "\" data-best=\"" + std::to_string(k.best) +
           "\">" + std::to_string(k.best) + "</td><td class=\"num\" data-kind=\"" + names.id +
           "\" data-latest=\"" + std::to_string(k.latest) + "\">" + std::to_string(k.latest) + "</td>";
    }
    s += "</tr>\n";
  }
  return s + "</table>\n";
}

std::string ClassWeak(const ClassFigures& in, const CodeData& codes) {
  const std::vector<sv::WeakItem> weak = in.weak().Weakest(kClassWeakShown);
  std::string s = "<section class=\"weak\">\n<h2>全班最需要练的字</h2>\n";
  if (weak.empty()) return s + "<p class=\"note\">还没有人打错或用 F1 求助过字。</p>\n</section>\n";
  s += "<p class=\"note\">单字练习、词组练习和综合测试里全班打错和用 F1 求助的次数加起来，多的在前。</p>\n"
       "<table class=\"weak-list\"><tr><th class=\"num\">#</th><th>字</th><th class=\"num\">打错</th>"
       "<th class=\"num\">求助</th><th>编码</th></tr>\n";
  int k = 0;
  for (const sv::WeakItem& w : weak) {
    // The scorer's keys are GB2312, while the page and the code lookup take UTF-8.
    const std::string item = sv::GbToUtf8(w.item);
    const std::string code = codes.CodeOf(item);
    s += "<tr class=\"weak-item\" data-item=\"" + HtmlEscape(item) + "\" data-code=\"" + HtmlEscape(code) + "\">" +
         Num(++k) + "<td class=\"item\">" + HtmlEscape(item) + "</td>" + Num(w.errors) + Num(w.hints) + "<td>" +
         (code.empty() ? std::string("—") : "<kbd>" + HtmlEscape(code) + "</kbd>") + "</td></tr>\n";
  }
  return s + "</table>\n</section>\n";
}

}  // namespace

// Both `figures` and `codes` must be set, since they are dereferenced without a test, and the
// codes loaded beforehand, so that their warnings can be printed at the top.
std::string BuildClassPage(const ClassPageInput& in) {
  std::string s = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                  "<title>Sorvan 全班练习报告</title>\n<style>" + std::string(PageStyle()) +
                  "table.class-list, table.class-speeds { font-size: 0.92em; }\n</style>\n</head>\n<body>\n"
                  "<h1>Sorvan 全班练习报告</h1>\n";
  s += "<p class=\"meta\">生成于 " + HtmlEscape(in.generated) + "，练习记录：" + HtmlEscape(in.history_path) +
       "</p>\n";
  for (const std::string& w : in.codes->warnings()) s += "<p class=\"warning\">" + HtmlEscape(w) + "</p>\n";
  if (in.skipped_lines > 0)
    s += "<p class=\"note\">记录文件里有 " + std::to_string(in.skipped_lines) +
         " 行不完整（例如程序在写入时被中断），已略过。</p>\n";
  const ClassFigures& f = *in.figures;
  // With no learners there are no tables to build, so this branch closes the document itself.
  if (f.learners().empty()) {
    s += "<p class=\"empty\">这个文件夹里还没有人注册，也没有练习记录。</p>\n</body>\n</html>\n";
    return s;
  }
  const std::vector<std::string> weeks = f.Weeks();
  s += "<section class=\"learners\">\n<h2>每个人的练习</h2>\n<p class=\"note\">" +
       std::to_string(f.learners().size()) + " 人。练习时间按周列出最近 " + std::to_string(weeks.size()) +
       " 周（每周从星期一起）。</p>\n" + LearnerTable(f, weeks) + "</section>\n";
  s += "<section class=\"speeds\">\n<h2>各项的最佳和最近速度（字/分）</h2>\n" + SpeedTable(f) + "</section>\n";
  s += ClassWeak(f, *in.codes);
  s += "<p class=\"note\">本页由 sorvan report --class 生成，不引用任何外部文件，可以离线打开和打印。</p>\n";
  return s + "</body>\n</html>\n";
}

}  // namespace report
