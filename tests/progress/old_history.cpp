/*
 * Loads a line-per-record JSON history into memory whole and ranks the items its runs missed or
 * asked hints for. ReadHistory turns the acceptable lines into entries in file order;
 * WeakCharacters picks one learner's entries and hands them to WeakestItems. The ranking weighs a
 * run by its place in the list, so runs must come oldest first. Nothing is kept between calls.
 */
#include "tests/progress/old_history.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "progress/text.h"

namespace oracle {
namespace {

using nlohmann::json;
using sv::HistoryEntry;
using sv::ItemCounts;
using sv::RunKind;
using sv::BytesOfHex;

ItemCounts CountsOf(const json& o, const char* key) {
  ItemCounts counts;
  auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return counts;
  for (const auto& [item, times] : it->items()) {
    // The type is tested before get, which throws on a string. {"的":2,"x":"many","是":2.5} yields
    // only 的 with 2, and the counts kept are above zero.
    if (item.empty() || !times.is_number_integer() || times.get<long>() <= 0) continue;
    counts[item] += times.get<long>();
  }
  return counts;
}

std::string TextOf(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<long> NumberOf(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  // A fraction is cut toward zero, so 2.9 reads as 2.
  return it->is_number_integer() ? it->get<long>() : static_cast<long>(it->get<double>());
}

// The accuracy text as a number, when all of it is one.
std::optional<double> PercentOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The number must reach the end of the text: "97.06" is taken, "97.06%" stops at the percent
  // sign and gives nothing.
  if (end == text.c_str() || *end != 0) return std::nullopt;
  return v;
}

// A line that is a JSON object with "v" and a string "kind".
HistoryEntry EntryOf(const json& o, std::string line) {
  HistoryEntry e;
  e.time = TextOf(o, "time");
  // On a const object, [] needs the key to exist; ReadHistory has checked that before calling.
  e.kind = o["kind"].get<std::string>();
  RunKind kind = RunKind::Roots;
  // A kind that is no run, such as "cleared", leaves run_kind empty while the text stays in kind.
  if (ParseRunKind(e.kind, &kind)) e.run_kind = kind;
  e.learner = TextOf(o, "learner");
  e.learner_hex = TextOf(o, "learner_gb");
  e.learner_gb = BytesOfHex(e.learner_hex).value_or("");
  e.seconds = NumberOf(o, "seconds").value_or(0);
  e.count = NumberOf(o, "count").value_or(0);
  e.speed = NumberOf(o, "speed").value_or(0);
  e.accuracy_text = TextOf(o, "accuracy");
  e.accuracy = PercentOf(e.accuracy_text);
  e.effective_speed = NumberOf(o, "effective_speed");
  e.article = NumberOf(o, "article");
  e.errors = CountsOf(o, "errors");
  e.hints = CountsOf(o, "hints");
  auto abandoned = o.find("abandoned");
  e.abandoned = abandoned != o.end() && abandoned->is_boolean() && abandoned->get<bool>();
  e.text = std::move(line);
  return e;
}


bool CountsForCharacters(const HistoryEntry& run) {
  return run.run_kind == RunKind::Characters || run.run_kind == RunKind::Words ||
         run.run_kind == RunKind::Article;
}

std::optional<std::string> GbCharacter(const std::string& item) {
  std::optional<std::string> gb = sv::Utf8ToGb(item);
  // The cast matters where char is signed: 明 is C3 F7, and its lead byte would compare as
  // negative. "A" fails on length, "AB" on its lead byte.
  if (!gb || gb->size() != 2 || static_cast<unsigned char>((*gb)[0]) < 0xA1) return std::nullopt;
  return gb;
}

}  // namespace

std::vector<HistoryEntry> ReadHistory(const char* path, int* skipped) {
  std::vector<HistoryEntry> entries;
  if (skipped) *skipped = 0;
  FILE* f = fopen(path, "rb");

  if (!f) return entries;
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  fclose(f);

  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without its line end is still tried, and counts if its JSON is complete.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Bad JSON gives a discarded value instead of an exception; it is no object, so the test below
    // skips and counts it.
    const json o = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!o.is_object() || !o.contains("v") || !o.contains("kind") || !o["kind"].is_string()) {
      if (skipped) ++*skipped;
      continue;
    }
    entries.push_back(EntryOf(o, std::move(line)));
  }
  return entries;
}

std::vector<sv::WeakItem> WeakestItems(const std::vector<const HistoryEntry*>& runs, size_t limit,
                                   sv::WeakScoring scoring) {
  std::map<std::string, sv::WeakItem> by_key;
  const size_t n = runs.size();
  for (size_t i = 0; i < n; ++i) {
    const HistoryEntry& run = *runs[i];
    if (scoring.counts && !scoring.counts(run)) continue;
    // The last run weighs 1, and the weight halves every kWeakHalfLifeRuns places back: 4 misses
    // that far back score 2, like 2 misses in the last run. Runs filtered out above still hold
    // their place and so age the older ones.
    const double weight = std::pow(0.5, static_cast<double>(n - 1 - i) / sv::kWeakHalfLifeRuns);
    // Errors and hints raise the score alike; the member pointer picks which raw total grows too.
    auto add = [&](const ItemCounts& counts, long sv::WeakItem::*total) {
      for (const auto& [item, times] : counts) {
        const std::optional<std::string> key = scoring.key ? scoring.key(item) : item;
        if (!key) continue;
        sv::WeakItem& w = by_key[*key];
        w.item = *key;
        w.score += weight * static_cast<double>(times);
        w.*total += times;
        if (run.run_kind == RunKind::Roots) w.as_root = true;
      }
    };
    add(run.errors, &sv::WeakItem::errors);
    add(run.hints, &sv::WeakItem::hints);
  }
  std::vector<sv::WeakItem> items;
  for (auto& [key, w] : by_key) items.push_back(std::move(w));
  // Equal scores go by raw total, then, as the sort is stable, by the map's key order, so the
  // result is repeatable.
  std::stable_sort(items.begin(), items.end(), [](const sv::WeakItem& a, const sv::WeakItem& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.errors + a.hints > b.errors + b.hints;
  });
  if (items.size() > limit) items.resize(limit);
  return items;
}

std::vector<std::string> WeakCharacters(const std::vector<HistoryEntry>& history,
                                        const std::string& learner, size_t limit) {
  // Points into history, which must outlive the ranking. Cleared entries are left out and take no
  // place in the weighting; root and free runs stay in, scoring nothing but moving older runs
  // back.
  std::vector<const HistoryEntry*> runs;
  for (const HistoryEntry& e : history)
    if (e.learner_gb == learner && !e.Cleared()) runs.push_back(&e);
  const std::vector<sv::WeakItem> weakest =
      oracle::WeakestItems(runs, limit, sv::WeakScoring{.counts = CountsForCharacters, .key = GbCharacter});
  std::vector<std::string> characters;
  for (const sv::WeakItem& w : weakest) characters.push_back(w.item);
  return characters;
}

}  // namespace oracle
