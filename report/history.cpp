/*
 * Reads the history line by line and keeps going over damage. A line that is no object with the
 * needed keys is only counted, and a field of the wrong type falls back to empty or zero. The
 * small readers check the type before they fetch a value, which is what keeps the JSON library
 * from throwing on such fields.
 */
#include "report/history.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

namespace report {
namespace {

using nlohmann::json;

std::string Text(const json& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<long> Number(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return std::nullopt;
  // A fraction is cut toward zero: 12.9 reads as 12.
  return it->is_number_integer() ? it->get<long>() : static_cast<long>(it->get<double>());
}

// An item -> times object; entries that are no positive count are left out.
std::map<std::string, long> Counts(const json& o, const char* key) {
  std::map<std::string, long> counts;
  auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return counts;
  for (auto& [item, times] : it->items()) {
    if (!times.is_number_integer() || times.get<long>() <= 0 || item.empty()) continue;
    counts[item] += times.get<long>();
  }
  return counts;
}

}  // namespace

History ReadHistory(std::istream& in) {
  History h;
  std::string text;
  while (std::getline(in, text)) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json o = json::parse(text, nullptr, /*allow_exceptions=*/false);
    // The order matters: a failed parse gives a discarded value, which is no object, and o is
    // const, so o["kind"] may only be read once contains has found it.
    if (!o.is_object() || !o.contains("v") || !o.contains("kind") || !o["kind"].is_string()) {
      ++h.skipped;
      continue;
    }
    HistoryLine line;
    line.time = Text(o, "time");
    line.learner = Text(o, "learner");
    line.learner_gb = Text(o, "learner_gb");
    line.kind = o["kind"].get<std::string>();
    line.seconds = Number(o, "seconds").value_or(0);
    line.count = Number(o, "count").value_or(0);
    line.speed = Number(o, "speed").value_or(0);
    line.accuracy_text = Text(o, "accuracy");
    if (!line.accuracy_text.empty()) {
      char* end = nullptr;
      const double v = std::strtod(line.accuracy_text.c_str(), &end);
      // Set only if the whole text is a number: "97.5" gives 97.5, while "97.5%" stops at the sign
      // and keeps the text alone.
      if (end != line.accuracy_text.c_str() && *end == 0) line.accuracy = v;
    }
    // These two stay optional, so a run without the figure can be told from one that scored 0.
    line.effective_speed = Number(o, "effective_speed");
    line.article = Number(o, "article");
    line.errors = Counts(o, "errors");
    line.hints = Counts(o, "hints");
    auto ab = o.find("abandoned");
    line.abandoned = ab != o.end() && ab->is_boolean() && ab->get<bool>();
    h.lines.push_back(std::move(line));
  }
  return h;
}

}  // namespace report
