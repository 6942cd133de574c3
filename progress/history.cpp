#include "progress/history.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/platform.h"
#include "platform/safe_file.h"
#include "progress/text.h"

namespace sv {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Items as UTF-8 keys. Two items that are no GB2312 text may both become
// U+FFFD; their counts add up.
ordered_json CountsObject(const ItemCounts& counts) {
  ordered_json o = ordered_json::object();
  for (const auto& [item, times] : counts) {
    const std::string key = GbToUtf8(item);
    o[key] = (o.contains(key) ? o[key].get<long>() : 0) + times;
  }
  return o;
}

// The fields every line starts with, in the order the format gives them.
ordered_json LineHead(const std::string& when, const std::string& learner, const char* kind) {
  ordered_json j;
  j["v"] = 1;
  j["time"] = when;
  j["learner"] = GbToUtf8(learner);
  j["learner_gb"] = HexOf(learner);
  j["kind"] = kind;
  return j;
}

std::string Dump(const ordered_json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ItemCounts CountsOf(const json& o, const char* key) {
  ItemCounts counts;
  auto it = o.find(key);
  if (it == o.end() || !it->is_object()) return counts;
  for (const auto& [item, times] : it->items()) {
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
  return it->is_number_integer() ? it->get<long>() : static_cast<long>(it->get<double>());
}

// The accuracy text as a number, when all of it is one.
std::optional<double> PercentOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != 0) return std::nullopt;
  return v;
}

// A line that is a JSON object with "v" and a string "kind".
HistoryEntry EntryOf(const json& o, std::string line) {
  HistoryEntry e;
  e.time = TextOf(o, "time");
  e.kind = o["kind"].get<std::string>();
  RunKind kind = RunKind::Roots;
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

}  // namespace

std::string PcDateTime() {
  struct date d;
  struct time t;
  getdate(&d);
  gettime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", d.da_year, d.da_mon, d.da_day,
                t.ti_hour, t.ti_min, t.ti_sec);
  return text;
}

std::string RunLine(const std::string& when, const std::string& learner, const RunOutcome& run) {
  ordered_json j = LineHead(when, learner, RunKindId(run.kind));
  const RunFigures& f = run.figures;
  j["seconds"] = f.seconds;
  j["count"] = f.count;
  j["speed"] = f.speed;
  const bool article = run.kind == RunKind::Article;
  if (article) {
    j["accuracy"] = f.accuracy;
    j["effective_speed"] = f.effective_speed;
  }
  j["errors"] = CountsObject(run.errors);
  j["hints"] = CountsObject(run.hints);
  if (article) j["article"] = f.article;
  if (run.abandoned) j["abandoned"] = true;
  return Dump(j);
}

std::string ClearedLine(const std::string& when, const std::string& learner) {
  return Dump(LineHead(when, learner, kClearedKind));
}

bool AppendHistory(const std::string& line, const char* path) {
  auto fail = [path](const char* what) {
    const int err = errno;
    std::fprintf(stderr, "sorvan: cannot %s %s: %s; this run is missing from the history\n", what,
                 path, OpenFailureText(err).c_str());
    errno = err;
    return false;
  };
  const int fd = open_append(path);
  if (fd < 0) return fail("open");
  // A line cut short by a crash gets its line end first, so the new line
  // stands on its own and the damaged one alone is skipped.
  std::string bytes;
  const long size = lseek(fd, 0, SEEK_END);
  char last = '\n';
  if (size > 0 && (lseek(fd, size - 1, SEEK_SET) < 0 || read(fd, &last, 1) != 1)) last = '\n';
  if (last != '\n') bytes += '\n';
  bytes += line;
  bytes += '\n';
  // One write takes the whole line; should the system take only part of it
  // (a signal, a full disk), the rest follows while it can.
  size_t done = 0;
  while (done < bytes.size()) {
    const int n = write(fd, bytes.data() + done, static_cast<unsigned>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = errno;
      close(fd);
      errno = err;
      return fail("write to");
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) {
    const int err = errno;
    close(fd);
    errno = err;
    return fail("flush");
  }
  close(fd);
  return true;
}

std::vector<HistoryEntry> ReadHistory(const char* path, int* skipped, bool* found) {
  std::vector<HistoryEntry> entries;
  if (skipped) *skipped = 0;
  FILE* f = fopen(path, "rb");
  if (found) *found = f != nullptr;
  if (!f) return entries;
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  fclose(f);

  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const json o = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!o.is_object() || !o.contains("v") || !o.contains("kind") || !o["kind"].is_string()) {
      if (skipped) ++*skipped;
      continue;
    }
    entries.push_back(EntryOf(o, std::move(line)));
  }
  return entries;
}

}  // namespace sv
