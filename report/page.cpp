/*
 * Builds the learner's report as one HTML string. BuildPage writes the head with the inline styles
 * and then the notices, and appends what one helper per section returns; the drawing itself is
 * left to the functions of report/svg.h. Sections on the learner's own runs appear once there is a
 * run, while the ranking and the root chart are added either way. The helpers share no changing
 * state and just read the PageInput, whose `figures` and `codes` must be set, as they are used
 * without a check. Names, paths, items and codes go through HtmlEscape where they are put into
 * markup here.
 */
#include "report/page.h"

#include <cstdio>
#include <map>

#include "base/run_kind.h"
#include "progress/weak.h"
#include "report/encoding.h"
#include "report/svg.h"

namespace report {
namespace {

// How many items WeakList asks the scorer for, and so the length its table is meant to have.
constexpr size_t kWeakShown = 30;

// Goes into the style element as it stands, unescaped, so it must not hold a closing style tag.
// The class names tie it to the markup written below and to the pictures. The print block asks for
// exact colours because browsers may drop backgrounds on paper, which would blank the legend's
// dots and the learner's highlighted row.
const char kStyle[] = R"css(
:root { color-scheme: light; }
body { font-family: "Noto Sans CJK SC", "WenQuanYi Micro Hei", "Source Han Sans SC",
       "Microsoft YaHei", "PingFang SC", sans-serif;
       margin: 0 auto; max-width: 1000px; padding: 16px 24px 40px; color: #1d2430; background: #fff;
       line-height: 1.5; }
h1 { font-size: 1.7em; margin: 0.3em 0 0.1em; }
h2 { font-size: 1.25em; margin: 1.6em 0 0.4em; border-bottom: 2px solid #d4dae3; padding-bottom: 2px; }
h3 { font-size: 1.05em; margin: 1em 0 0.2em; }
p.meta { color: #5a6472; margin: 0 0 1em; font-size: 0.92em; }
p.empty { background: #fff6dd; border: 1px solid #e8d28f; padding: 10px 14px; border-radius: 6px; }
p.note { color: #5a6472; font-size: 0.92em; margin: 0.2em 0; }
p.warning { color: #8a4b00; font-size: 0.92em; }
table { border-collapse: collapse; margin: 0.4em 0; }
th, td { border: 1px solid #cfd6df; padding: 3px 10px; text-align: left; vertical-align: top; }
th { background: #eef2f7; font-weight: 600; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tr.learner td { background: #e6f3ea; font-weight: 600; }
td.item { font-size: 1.5em; line-height: 1.2; text-align: center; }
kbd { font-family: "DejaVu Sans Mono", monospace; font-size: 1.05em; background: #f3f5f8;
      border: 1px solid #b9c2cf; border-bottom-width: 2px; border-radius: 4px; padding: 0 5px; }
.split span { white-space: nowrap; margin-right: 0.7em; }
.split kbd { font-size: 0.9em; margin-left: 2px; }
svg { display: block; width: 100%; height: auto; margin: 0.3em 0 0.6em; }
svg.plot { max-width: 760px; }
svg text { font-family: inherit; fill: #1d2430; }
svg .grid { stroke: #e2e7ee; stroke-width: 1; }
svg .tick, svg .day-label, svg .unit { font-size: 11px; fill: #5a6472; }
svg .line { fill: none; stroke: #3b6fb6; stroke-width: 1.6; }
svg circle.run { fill: #3b6fb6; stroke: #fff; stroke-width: 1; }
svg circle.abandoned { fill: #fff; stroke: #3b6fb6; stroke-width: 1.5; }
svg circle.median { fill: #3b6fb6; stroke: #fff; stroke-width: 1; }
svg circle.period-best { fill: #f0a070; stroke: #fff; stroke-width: 1; }
svg circle.best { fill: #d9480f; stroke: #fff; stroke-width: 1.5; }
svg .best-label { font-size: 12px; font-weight: 600; fill: #d9480f; }
svg .cleared { stroke: #9aa5b4; stroke-width: 1.2; stroke-dasharray: 4 3; }
svg rect.day { fill: #4c956c; }
svg.keyboard { max-width: 960px; }
svg.keyboard rect { fill: #f7f8fa; stroke: #8d99a8; stroke-width: 1.2; }
svg.keyboard .key-letter { font-size: 15px; font-weight: 700; fill: #3b6fb6; }
svg.keyboard .root { font-size: 14px; }
.legend span { margin-right: 1.2em; font-size: 0.9em; color: #5a6472; }
.legend i { display: inline-block; width: 10px; height: 10px; border-radius: 50%;
            margin-right: 4px; vertical-align: -1px; }
@page { size: A4; margin: 14mm; }
@media print {
  body { max-width: none; padding: 0; font-size: 10.5pt; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  h2, h3, p.note { break-after: avoid; }
  svg, table.overview { break-inside: avoid; }
  tr { break-inside: avoid; }
}
)css";

using sv::RunKind;

// Shows the two largest units that fit, and drops the seconds from an hour on: 59 gives "59 秒",
// 125 gives "2 分 5 秒", and 7384 gives "2 小时 3 分" with 4 seconds left out.
std::string Minutes(long seconds) {
  char buf[32];
  if (seconds < 60) {
    std::snprintf(buf, sizeof buf, "%ld 秒", seconds);
  } else if (seconds < 3600) {
    std::snprintf(buf, sizeof buf, "%ld 分 %ld 秒", seconds / 60, seconds % 60);
  } else {
    // The minutes are taken modulo 60 because the hours already hold the rest: 7384 / 60 is 123,
    // which leaves 3 beside the 2 hours.
    std::snprintf(buf, sizeof buf, "%ld 小时 %ld 分", seconds / 3600, seconds / 60 % 60);
  }
  return buf;
}

// The words are set into sentences right after "一", "这一" or "每", so a new one must read well
// behind those. The switch has no default, which lets a compiler warn when a Period is added
// without its word; the last return is for a value outside the enum.
const char* PeriodWord(Period period) {
  switch (period) {
    case Period::Day: return "天";
    case Period::Month: return "月";
    case Period::Year: return "年";
    case Period::Span: return "段时间";
  }
  return "";
}

// One heading with its picture, or an empty string when the series has no runs, which callers can
// append or test. Up to kPlotPoints runs are drawn one by one; from the next run on a note
// explains that a point now stands for the median of a period, and PeriodPlot takes over.
std::string Plot(const Series& series, RunKind kind, const std::string& measure, const std::string& heading,
                 const std::string& unit, bool percent) {
  if (series.runs() == 0) return {};
  PlotSetup plot;
  plot.kind = sv::RunKindId(kind);
  plot.measure = measure;
  plot.title = std::string(sv::RunKindTitle(kind)) + "：" + heading;
  plot.unit = unit;
  plot.percent = percent;
  if (!series.by_period()) {
    // Needed in this branch alone: in the plot by period, each PeriodFigure carries its own mark
    // of a clearing.
    plot.cleared_before = series.cleared_before();
    return "<h3>" + HtmlEscape(heading) + "</h3>\n" + LinePlot(plot, series.points());
  }
  Period period = Period::Day;
  // Periods may lengthen the period to bring the points within kPlotPoints and writes the result
  // into `period`, so the word for the note must be fetched after this call.
  const std::vector<PeriodFigure> periods = series.Periods(&period);
  const std::string word = PeriodWord(period);
  return "<h3>" + HtmlEscape(heading) + "</h3>\n<p class=\"note by-period\">共 " + std::to_string(series.runs()) +
         " 次，多于一张图能一次一点画出的 " + std::to_string(kPlotPoints) + " 次：每个点是一" + word +
         "里各次的中位数，连成线；上面的点是这一" + word + "最好的一次。</p>\n" +
         PeriodPlot(plot, periods, period);
}

// Kinds never practised keep their row, so the table has the same rows for every learner.
std::string Overview(const LearnerFigures& in) {
  std::string s =
      "<table class=\"overview\"><tr><th>项目</th><th class=\"num\">次数</th>"
      "<th class=\"num\">最佳速度</th><th class=\"num\">最近速度</th><th class=\"num\">练习时间</th></tr>\n";
  for (const sv::RunKindNames& names : sv::kRunKinds) {
    const KindFigures& k = in.kind(names.kind);
    s += "<tr><td>" + std::string(names.title) + "</td><td class=\"num\">" + std::to_string(k.runs) + "</td>";
    // Dashes keep "no run yet" apart from a run whose speed was 0. Three cells are written here,
    // as in the branch below, to fill the five columns.
    if (k.runs == 0) {
      s += "<td class=\"num\">—</td><td class=\"num\">—</td><td class=\"num\">—</td></tr>\n";
      continue;
    }
    s += "<td class=\"num\">" + std::to_string(k.best) + " 字/分</td><td class=\"num\">" +
         std::to_string(k.latest) + " 字/分</td><td class=\"num\">" + Minutes(k.seconds) + "</td></tr>\n";
  }
  return s + "</table>\n";
}

// Each kind gets its section with a fixed id made from the kind's own id, whether or not it has
// runs.
std::string RunSections(const LearnerFigures& in) {
  std::string s;
  for (const sv::RunKindNames& names : sv::kRunKinds) {
    const RunKind kind = names.kind;
    const KindFigures& k = in.kind(kind);
    const std::string title = names.title;
    s += "<section class=\"kind\" id=\"kind-" + std::string(names.id) + "\">\n<h2>" + title + "</h2>\n";
    const std::string speed = Plot(k.speed, kind, "speed", "每次的速度", "速度（字/分）", false);
    // The speed plot can stand for the whole kind, because LearnerFigures::Add puts a speed into
    // the series for every run it counts there. Accuracy would not do, since a run may lack it.
    if (speed.empty()) {
      s += "<p class=\"note\">还没有" + title + "的记录。</p>\n</section>\n";
      continue;
    }
    s += speed;
    if (kind == RunKind::Article) {
      // These two may come back empty when the article runs hold no such figure; the section then
      // shows the speed plot alone.
      s += Plot(k.accuracy, kind, "accuracy", "每次的正确率", "正确率（%）", true);
      s += Plot(k.effective_speed, kind, "effective_speed", "每次的有效速度", "有效速度（字/分）", false);
    }
    s += "</section>\n";
  }
  return s;
}

// The heading follows the length of the periods the figures ended up with, so a long history may
// be titled by month, by year or by span instead of by day.
std::string PracticeTime(const LearnerFigures& in) {
  const std::string word = PeriodWord(in.day_period());
  std::string s = "<section class=\"days\">\n<h2>每" + word + "的练习时间</h2>\n";
  if (in.days().empty()) return s + "<p class=\"note\">还没有练习时间的记录。</p>\n</section>\n";
  if (in.day_period() != Period::Day)
    s += "<p class=\"note by-period\">练习的天数太多，一天一条画不下：每条是一" + word + "的练习时间。</p>\n";
  std::vector<DayBar> bars;
  for (const auto& [day, kinds] : in.days()) {
    DayBar bar;
    bar.day = day;
    // Walking kRunKinds instead of the day's own map sets the order of the tooltip's parts by that
    // table. A day whose runs were of no known kind has an empty map: it still gets a bar, with 0
    // seconds and no detail.
    for (const sv::RunKindNames& names : sv::kRunKinds) {
      auto it = kinds.find(names.kind);
      if (it == kinds.end()) continue;
      sv::AddFigure(&bar.seconds, it->second);
      // The separator goes in front of a part, so kinds skipped above leave no stray comma.
      if (!bar.detail.empty()) bar.detail += "，";
      bar.detail += std::string(names.title) + " " + Minutes(it->second);
    }
    bars.push_back(bar);
  }
  return s + DayBars(bars) + "</section>\n";
}

// Roots with their keys, in the order SplitOf gives them. An item without a split becomes a dash,
// and a root without a key is shown without an empty key cap.
std::string SplitCell(const CodeData& codes, const std::string& item) {
  const auto split = codes.SplitOf(item);
  if (split.empty()) return "—";
  std::string s = "<span class=\"split\">";
  for (const auto& [root, key] : split) {
    s += "<span>" + HtmlEscape(root);
    if (!key.empty()) s += "<kbd>" + HtmlEscape(key) + "</kbd>";
    s += "</span>";
  }
  return s + "</span>";
}

// The items arrive already ranked from the scorer, and the rows keep that order; the number in the
// first column is simply the row's place.
std::string WeakList(const PageInput& in) {
  const std::vector<sv::WeakItem> weak = in.figures->weak().Weakest(kWeakShown);
  std::string s = "<section class=\"weak\">\n<h2>最需要练的字元和汉字</h2>\n";
  if (weak.empty())
    return s + "<p class=\"note\">还没有打错或用 F1 求助过的字。</p>\n</section>\n";
  s += "<p class=\"note\">按打错和用 F1 求助的次数排列，越近的练习分量越重。编码就是按 F1 时显示的编码，标点符号是它在 a 键上的编码；"
       "拆分列出汉字的字元和各自所在的键。</p>\n"
       "<table class=\"weak-list\"><tr><th class=\"num\">#</th><th>字</th><th class=\"num\">打错</th>"
       "<th class=\"num\">求助</th><th>编码</th><th>拆分</th></tr>\n";
  const CodeData& codes = *in.codes;
  int k = 0;
  for (const sv::WeakItem& w : weak) {
    const std::string code = codes.CodeOf(w.item);
    const std::string short_code = codes.ShortCodeOf(w.item);
    // The item and its full code are repeated as data attributes, where they can be read without
    // taking the cells apart. An item without a code has an empty data-code, while its visible
    // cell shows a dash.
    s += "<tr class=\"weak-item\" data-item=\"" + HtmlEscape(w.item) + "\" data-code=\"" + HtmlEscape(code) +
         "\"><td class=\"num\">" + std::to_string(++k) + "</td><td class=\"item\">" + HtmlEscape(w.item) +
         "</td><td class=\"num\">" + std::to_string(w.errors) + "</td><td class=\"num\">" +
         std::to_string(w.hints) + "</td><td>";
    if (code.empty()) {
      s += "—";
    } else {
      s += "<kbd>" + HtmlEscape(code) + "</kbd>";
      // A short code is worth showing when it differs: if the character's code is already the
      // short one, the cell would name it twice.
      if (!short_code.empty() && short_code != code) s += " 简码 <kbd>" + HtmlEscape(short_code) + "</kbd>";
    }
    s += "</td><td>";
    // A root sits on one key, so a code of one byte names that key and the cell says so. An item
    // practised as a root whose code is longer or empty falls through to its split.
    if (w.as_root && code.size() == 1)
      s += "字元，在 <kbd>" + HtmlEscape(code) + "</kbd> 键上";
    else
      s += SplitCell(codes, w.item);
    s += "</td></tr>\n";
  }
  return s + "</table>\n</section>\n";
}

std::string Ranking(const PageInput& in) {
  std::string s = "<section class=\"ranking\">\n<h2>龙虎榜</h2>\n";
  if (in.ranking.empty()) {
    // An empty ranking has two causes which the reader is told apart: a registry that was read but
    // holds nobody, and one that is not there.
    return s + (in.registry_found ? "<p class=\"note\">用户表是空的。</p>\n"
                                  : "<p class=\"note\">还没有用户表 user.tst：还没有人注册过。</p>\n") +
           "</section>\n";
  }
  s += "<p class=\"note\">和程序里的龙虎榜一样，按综合测试的最好成绩排名；成绩是用户表里存下的纪录。</p>\n"
       "<table class=\"rank-list\"><tr><th class=\"num\">名次</th><th>姓名</th>";
  // The registry's records stand in the run kinds' order.
  for (const sv::RunKindNames& names : sv::kRunKinds)
    s += std::string("<th class=\"num\">") + names.title + "</th>";
  s += "</tr>\n";
  for (const RankRow& r : in.ranking) {
    s += std::string("<tr class=\"rank") + (r.is_learner ? " learner" : "") + "\"><td class=\"num\">" +
         std::to_string(r.rank) + "</td><td>" + HtmlEscape(r.name) + "</td>";
    // The cells come from the fixed array in RankRow but the headings from kRunKinds, so the two
    // must keep the same length and order, or figures land under the wrong title.
    for (int v : r.values) s += "<td class=\"num\">" + std::to_string(v) + "</td>";
    s += "</tr>\n";
  }
  return s + "</table>\n</section>\n";
}

// The same roots in any program: the Rime schema's steps, as sorvan --ime-help prints them.
constexpr char kImeSteps[] =
    "<p class=\"note\"><a href=\"#ime\">在其他程序中用这些键打字：Rime 输入方案 sorvan</a></p>\n"
    "<ol class=\"note\" id=\"ime\"><li>fcitx5 安装 fcitx5-rime 和 librime-plugin-lua；ibus 安装 ibus-rime 和 librime-plugin-lua。</li>"
    "<li>在 ~/.local/share/fcitx5/rime/（ibus 是 ~/.config/ibus/rime/）的 default.custom.yaml 中写入"
    "<pre>patch:\n  schema_list:\n    - schema: sorvan</pre></li>"
    "<li>在 fcitx5-configtool（或 ibus-setup）中加入 Rime，重新部署后切换到 Rime。</li>"
    "<li>方案不在 /usr/share/rime-data 时，sorvan --ime-help 说明先把它复制到哪里。</li></ol>\n";

std::string RootChart(const PageInput& in) {
  std::string s = "<section class=\"roots\">\n<h2>字元键盘图</h2>\n";
  // Leaving here also drops the input method steps, whose heading speaks of "these keys" and needs
  // the chart above it.
  if (in.codes->roots().empty()) return s + "<p class=\"note\">找不到字元表 roots.tsv。</p>\n</section>\n";
  return s +
         "<p class=\"note\">每个键上是它的字元，a 键打符号。字元的代码就是它所在的键；"
         "汉字的编码由它的第一、二、三和最后一个字元所在的键组成。</p>\n" +
         KeyboardChart(in.codes->roots()) + kImeSteps + "</section>\n";
}

}  // namespace

// The array has static storage, so the pointer stays valid for the whole run and the caller must
// not free it.
const char* PageStyle() { return kStyle; }

std::string BuildPage(const PageInput& in) {
  // Escaped once here, so the uses below insert it as it is; escaping it again would show "&amp;"
  // for a plain "&". Empty means that the title and the heading go without a name.
  const std::string who = in.learner.empty() ? std::string() : HtmlEscape(in.learner);
  std::string s = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                  "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>Sorvan 练习报告";
  if (!who.empty()) s += " — " + who;
  s += "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
  s += "<h1>Sorvan 练习报告" + (who.empty() ? std::string() : "：" + who) + "</h1>\n";
  s += "<p class=\"meta\">生成于 " + HtmlEscape(in.generated) + "，练习记录：" + HtmlEscape(in.history_path) +
       "</p>\n";
  // Missing tables are told near the top, before the sections that show dashes or notes because of
  // them.
  for (const std::string& w : in.codes->warnings()) s += "<p class=\"warning\">" + HtmlEscape(w) + "</p>\n";

  // Markers do not count as runs, so a learner whose history holds nothing but clearings gets the
  // notice below instead of empty plots.
  const bool any_run = in.figures->any_run();
  if (!any_run) {
    // The name, when the page is someone's, and what fills the page.
    s += "<p class=\"empty\">" + who +
         "还没有练习记录。每做完一次字元练习、单字练习、词组练习、综合测试或自由测试，"
         "Sorvan 都会把结果记下来；练过之后再生成这份报告，这里就会有每次的速度、每天的练习时间和"
         "最需要练的字。</p>\n";
  }
  // Told whether or not there are runs: damaged lines may be why the page shows fewer than the
  // learner expects.
  if (in.skipped_lines > 0)
    s += "<p class=\"note\">记录文件里有 " + std::to_string(in.skipped_lines) +
         " 行不完整（例如程序在写入时被中断），已略过。</p>\n";
  if (any_run) {
    s += "<section class=\"summary\">\n<h2>总览</h2>\n" + Overview(*in.figures) + "</section>\n";
    // The colours repeat those of the run, best and abandoned circles in kStyle. They are written
    // twice, so a change there needs the same change here.
    s += "<p class=\"legend\"><span><i style=\"background:#3b6fb6\"></i>一次练习</span>"
         "<span><i style=\"background:#d9480f\"></i>最好的一次</span>"
         "<span><i style=\"border:1.5px solid #3b6fb6\"></i>中途关闭窗口</span>"
         "<span>虚线：个人纪录清零</span></p>\n";
    s += RunSections(*in.figures);
    s += PracticeTime(*in.figures);
    s += WeakList(in);
  }
  // Outside the test for runs, because the ranking comes from the registry and the chart from the
  // root table, neither of which depends on the learner's history.
  s += Ranking(in);
  s += RootChart(in);
  s += "<p class=\"note\">本页由 sorvan report 生成：图表直接画在页面里，不引用任何外部文件，可以离线打开和打印。</p>\n";
  s += "</body>\n</html>\n";
  return s;
}

}  // namespace report
