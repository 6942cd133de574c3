// A history of any bytes through its reader, --weak's choice and the report's
// pages (the learner's and the class's). Every line reads as the whole JSON
// object says (fields of other types absent, figures held within their
// bound); the choice holds only two-byte characters, each once, and comes
// back the same from the summary kept beside the history; every page is
// valid UTF-8 and holds only the tags the report writes itself.
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "progress/history.h"
#include "progress/text.h"
#include "progress/weak.h"
#include "report/class_page.h"
#include "report/code_data.h"
#include "report/figures.h"
#include "report/page.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/utf8.h"

namespace {

using nlohmann::json;
using svfuzz::Broken;

// ---------------------------------------------------------------- the line

long Figure(const json& v) {
  // The bound is needed as a double because a fraction or exponent is clamped before the cast:
  // converting a double that long cannot hold is undefined.
  const double limit = static_cast<double>(sv::kFigureLimit);
  // Must come first, since is_number_integer is also true for unsigned values. Read as a long,
  // 18446744073709551615 would turn into -1 instead of stopping at the limit.
  if (v.is_number_unsigned()) return static_cast<long>(std::min<uint64_t>(v.get<uint64_t>(), sv::kFigureLimit));
  if (v.is_number_integer()) return std::clamp<long>(v.get<long>(), -sv::kFigureLimit, sv::kFigureLimit);
  // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<long>(std::clamp(std::trunc(v.get<double>()), -limit, limit));
}

// A missing key and a value of another type both give the empty string.
std::string Text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps an absent figure apart from a zero one. CheckLine folds the two together with value_or(0)
// only for the fields the entry holds as plain numbers.
std::optional<long> Number(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_number() ? std::optional<long>(Figure(*it)) : std::nullopt;
}

// Stricter than Number: a count of 2.5 is dropped rather than cut to 2, and so are zero, negative
// counts and an empty item name. Anything but an object gives no counts.
sv::ItemCounts Counts(const json& o, const char* key) {
  sv::ItemCounts counts;
  auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return counts;
  for (const auto& [item, times] : it->items())
    if (!item.empty() && times.is_number_integer() && Figure(times) > 0) counts[item] = Figure(times);
  return counts;
}

// The line as the parsed object has it, beside what the reader took.
void CheckLine(const std::string& line) {
  // With exceptions switched off, bad JSON gives a discarded value, for which is_object is false,
  // so such a line must be skipped by the reader as well.
  const json o = json::parse(line, nullptr, false);
  // The order matters: operator[] on a const object may only be used with a key that exists, so
  // contains("kind") guards it. For "v" presence is enough, whatever its type.
  const bool whole = o.is_object() && o.contains("v") && o.contains("kind") && o["kind"].is_string();
  const std::optional<sv::HistoryEntry> e = sv::ParseHistoryLine(line);
  if (whole != e.has_value()) Broken("a line taken or skipped against what the object says");
  if (!e) return;
  auto abandoned = o.find("abandoned");
  const bool same =
      e->kind == o["kind"].get<std::string>() && e->time == Text(o, "time") && e->learner == Text(o, "learner") &&
      e->learner_hex == Text(o, "learner_gb") && e->accuracy_text == Text(o, "accuracy") &&
      e->seconds == Number(o, "seconds").value_or(0) && e->count == Number(o, "count").value_or(0) &&
      e->speed == Number(o, "speed").value_or(0) && e->effective_speed == Number(o, "effective_speed") &&
      e->article == Number(o, "article") && e->errors == Counts(o, "errors") && e->hints == Counts(o, "hints") &&
      e->abandoned == (abandoned != o.end() && abandoned->is_boolean() && abandoned->get<bool>());
  if (!same) Broken("a field read otherwise than the object holds it: " + line.substr(0, 300));
  // The time may be any text, even empty, so the day is held only to be a prefix of at most 10
  // bytes, the length of "2026-12-25".
  if (e->Day().size() > 10 || !e->time.starts_with(e->Day())) Broken("the day is not the time's start");
}

// ---------------------------------------------------------------- the pages

void CheckPage(const std::string& page, const char* which) {
  if (!svtest::ValidUtf8(page)) Broken(std::string(which) + " is not valid UTF-8");
  static const std::set<std::string> kTags = {
      "!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1", "h2", "h3", "p", "section", "table",
      "tr", "th", "td", "span", "kbd", "i", "svg", "line", "text", "polyline", "circle", "rect", "g",
      "a", "ol", "li", "pre"};
  // Every raw '<' has to open a known tag, so one coming from the history must have been escaped
  // to pass.
  for (size_t at = page.find('<'); at != std::string::npos; at = page.find('<', at + 1)) {
    // Steps over the slash of a closing tag, so "</td>" is looked up as "td". A '<' at the very
    // end of the page yields an empty name, which is not in the set and is reported.
    size_t from = at + 1 + (page.compare(at + 1, 1, "/") == 0);
    size_t to = from;
    while (to < page.size() && (std::isalnum(static_cast<unsigned char>(page[to])) || page[to] == '!')) ++to;
    const std::string tag = page.substr(from, to - from);
    if (!kTags.count(tag)) Broken(std::string(which) + " holds a tag it does not write: <" + page.substr(from, 40));
  }
}

const report::CodeData& Codes() {
  // Loaded once and kept for the whole run. The files are copied into the scratch directory first
  // because Load reads them from there.
  static const report::CodeData codes = [] {
    svfuzz::CopyBuiltData({"ssorvan.dat", "splits.tsv", "roots.tsv"});
    report::CodeData c;
    c.Load(svfuzz::Scratch().File("ssorvan.dat"), svfuzz::Scratch().path());
    return c;
  }();
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  svfuzz::Input in(data, size);
  // Chooses the learner by counting down the entries read below.
  uint8_t choice = in.Byte();
  const std::string history = in.Rest();
  const svtest::TempDir& dir = svfuzz::Scratch();
  const report::CodeData& codes = Codes();
  // The readers below get the bare file name, which means this file only while the scratch
  // directory is the working directory.
  dir.Write(sv::kHistoryFile, history);
  // The scratch directory outlives each input, so a summary of the previous history could
  // otherwise answer for this one.
  std::remove(dir.File(sv::kWeakSummaryFile).c_str());

  // Every line, and the learners there are.
  std::vector<std::string> learners;
  for (size_t start = 0; start < history.size();) {
    // A last line without a newline ends at the size of the text, so it is checked too; a final
    // newline adds no empty line.
    size_t end = std::min(history.find('\n', start), history.size());
    CheckLine(history.substr(start, end - start));
    start = end + 1;
  }
  report::LearnerFigures figures;
  report::ClassFigures class_figures;
  std::string learner;
  long skipped = 0;
  bool picked = false;
  sv::ReadHistoryLines(sv::kHistoryFile, [&](const sv::HistoryEntry& e) {
    // With a choice of 2, two entries count it down to 0 and the third names the learner. When
    // there are fewer entries the learner stays empty, and the rest runs with that.
    if (!picked && choice-- == 0) learner = e.learner_gb, picked = true;
    if (e.learner_gb == learner) figures.Add(e);
    class_figures.Add(e);
  }, &skipped);

  // --weak's choice, made and then read back from the summary.
  const std::vector<std::string> weak = sv::WeakCharacters(sv::kHistoryFile, learner, 30);
  // The set drops repeats, so an equal size means each character is there once.
  if (weak.size() > 30 || std::set<std::string>(weak.begin(), weak.end()).size() != weak.size())
    Broken("the weak choice is too long or holds a character twice");
  // A lead byte below 0xA1 lies outside the two-byte GB characters; the letter 'a', 0x61, would be
  // caught here.
  for (const std::string& ch : weak)
    if (ch.size() != 2 || static_cast<unsigned char>(ch[0]) < 0xA1) Broken("the weak choice holds no character");
  // The history and the arguments are the same as before, so a different answer can only come from
  // the way the summary was kept or read.
  if (sv::WeakCharacters(sv::kHistoryFile, learner, 30) != weak) Broken("the summary gives another choice");

  report::PageInput page;
  // The name is GB bytes from the input, possibly malformed, and has to be converted because the
  // finished page must be valid UTF-8.
  page.learner = sv::GbToUtf8(learner);
  page.history_path = "history.jsonl";
  page.skipped_lines = skipped;
  // The page input holds pointers, so the figures and codes have to live until BuildPage returns.
  page.figures = &figures;
  page.codes = &codes;
  // A fixed time keeps the page the same for the same input, so a failure can be repeated.
  page.generated = "2026-12-25 10:00";
  CheckPage(report::BuildPage(page), "the learner's page");
  report::ClassPageInput class_page;
  class_page.figures = &class_figures;
  class_page.codes = &codes;
  class_page.history_path = "history.jsonl";
  class_page.generated = "2026-12-25 10:00";
  CheckPage(report::BuildClassPage(class_page), "the class page");
  return 0;
}
