#include "progress/history.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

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
  // ordered_json keeps insertion order, so keys follow the byte order of the GB2312 items in the
  // map, not that of their UTF-8 forms.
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

// Indent -1 keeps the object on one line, and JSON escapes line ends inside strings, so one record
// can never spread over two lines. The replace handler turns invalid UTF-8 into U+FFFD where the
// default would throw.
std::string Dump(const ordered_json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

long FigureOfInteger(int64_t v) { return std::clamp<long>(v, -kFigureLimit, kFigureLimit); }
long FigureOfUnsigned(uint64_t v) { return static_cast<long>(std::min<uint64_t>(v, kFigureLimit)); }
long FigureOfFloat(double v) {
  const double limit = static_cast<double>(kFigureLimit);
  return static_cast<long>(std::clamp(std::trunc(v), -limit, limit));
}

// The accuracy text as a number, when all of it is one.
std::optional<double> PercentOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Takes a line's fields as the parser meets them, without building the
// object: a field given twice counts as written last, one of another type
// as absent, and inside "errors" and "hints" the same holds for each item.
class LineReader : public nlohmann::json_sax<json> {
 public:
  HistoryEntry entry;
  bool object = false, has_v = false, kind_text = false;

  bool null() override { return Other(); }
  bool boolean(bool b) override {
    if (depth_ != 1 || field_ != Field::Abandoned) return Other();
    entry.abandoned = b;
    return true;
  }
  bool number_integer(number_integer_t v) override { return Number(FigureOfInteger(v), true); }
  bool number_unsigned(number_unsigned_t v) override { return Number(FigureOfUnsigned(v), true); }
  bool number_float(number_float_t v, const string_t&) override { return Number(FigureOfFloat(v), false); }
  bool string(string_t& v) override {
    std::string* text = depth_ != 1 ? nullptr : TextField();
    if (!text) return Other();
    *text = std::move(v);
    if (field_ == Field::Kind) kind_text = true;
    return true;
  }
  bool binary(binary_t&) override { return Other(); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) object = true;
    if (depth_ == 1 && (field_ == Field::Errors || field_ == Field::Hints)) {
      counts_ = field_ == Field::Errors ? &entry.errors : &entry.hints;
      counts_->clear();
    } else {
      Other();
    }
    ++depth_;
    return true;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    Other();
    ++depth_;
    return true;
  }
  bool end_array() override { return End(); }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      field_ = FieldOf(k);
      has_v = has_v || field_ == Field::V;
    }
    if (depth_ == 2 && counts_) item_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Field { Other, V, Kind, Time, Learner, LearnerGb, Accuracy, Seconds, Count, Speed,
                     EffectiveSpeed, Article, Errors, Hints, Abandoned };
  static Field FieldOf(std::string_view k) {
    static constexpr std::pair<std::string_view, Field> kFields[] = {
        {"v", Field::V}, {"kind", Field::Kind}, {"time", Field::Time}, {"learner", Field::Learner},
        {"learner_gb", Field::LearnerGb}, {"accuracy", Field::Accuracy}, {"seconds", Field::Seconds},
        {"count", Field::Count}, {"speed", Field::Speed}, {"effective_speed", Field::EffectiveSpeed},
        {"article", Field::Article}, {"errors", Field::Errors}, {"hints", Field::Hints},
        {"abandoned", Field::Abandoned}};
    for (const auto& [name, f] : kFields)
      if (k == name) return f;
    return Field::Other;
  }
  std::string* TextField() {
    switch (field_) {
      case Field::Time: return &entry.time;
      case Field::Learner: return &entry.learner;
      case Field::LearnerGb: return &entry.learner_hex;
      case Field::Accuracy: return &entry.accuracy_text;
      case Field::Kind: return &entry.kind;
      default: return nullptr;
    }
  }
  long* FigureField() {
    switch (field_) {
      case Field::Seconds: return &entry.seconds;
      case Field::Count: return &entry.count;
      case Field::Speed: return &entry.speed;
      default: return nullptr;
    }
  }
  bool Number(long v, bool whole) {
    if (depth_ == 2 && counts_) {
      if (whole && v > 0 && !item_.empty()) (*counts_)[item_] = v;
      else counts_->erase(item_);
      return true;
    }
    if (depth_ != 1) return true;
    if (long* figure = FigureField()) *figure = v;
    else if (field_ == Field::EffectiveSpeed) entry.effective_speed = v;
    else if (field_ == Field::Article) entry.article = v;
    else return Other();
    return true;
  }
  // A value other than the field's own type leaves the field absent.
  bool Other() {
    if (depth_ == 2 && counts_) {
      counts_->erase(item_);
      return true;
    }
    if (depth_ != 1) return true;
    if (std::string* text = TextField()) text->clear();
    if (long* figure = FigureField()) *figure = 0;
    if (field_ == Field::Kind) kind_text = false;
    if (field_ == Field::EffectiveSpeed) entry.effective_speed.reset();
    if (field_ == Field::Article) entry.article.reset();
    if (field_ == Field::Abandoned) entry.abandoned = false;
    if (field_ == Field::Errors) entry.errors.clear();
    if (field_ == Field::Hints) entry.hints.clear();
    return true;
  }
  bool End() {
    --depth_;
    if (depth_ == 1) counts_ = nullptr;
    return true;
  }
  int depth_ = 0;
  Field field_ = Field::Other;
  std::string item_;
  ItemCounts* counts_ = nullptr;
};

}  // namespace

void AddFigure(long* total, long value) {
  *total = std::clamp(*total + std::clamp(value, -kFigureLimit, kFigureLimit), -kFigureLimit, kFigureLimit);
}

std::string Utf8Prefix(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  size_t n = max_bytes;
  // Back over continuation bytes to the start of the character cut.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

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

std::optional<HistoryEntry> ParseHistoryLine(std::string line) {
  LineReader r;
  if (!json::sax_parse(line, &r) || !r.object || !r.has_v || !r.kind_text) return std::nullopt;
  HistoryEntry& e = r.entry;
  RunKind kind = RunKind::Roots;
  if (ParseRunKind(e.kind, &kind)) e.run_kind = kind;
  e.learner_gb = BytesOfHex(e.learner_hex).value_or("");
  e.accuracy = PercentOf(e.accuracy_text);
  e.text = std::move(line);
  return std::move(e);
}

bool ReadHistoryLines(const char* path, const std::function<void(const HistoryEntry&)>& take,
                      long* skipped) {
  return ReadHistoryFrom(path, 0, take, nullptr, skipped);
}

bool ReadHistoryFrom(const char* path, long offset, const std::function<void(const HistoryEntry&)>& take,
                     long* end, long* skipped) {
  if (skipped) *skipped = 0;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  if (offset > 0 && fseek(f, offset, SEEK_SET) != 0) {
    fclose(f);
    return false;
  }
  if (end) *end = offset;
  auto one = [&](std::string line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    const std::optional<HistoryEntry> e = ParseHistoryLine(std::move(line));
    if (!e) {
      if (skipped) ++*skipped;
      return;
    }
    take(*e);
  };
  // A chunk at a time; the part of a line at a chunk's end waits for the rest.
  std::string pending;
  std::vector<char> chunk(1 << 16);
  size_t n;
  while ((n = fread(chunk.data(), 1, chunk.size(), f)) > 0) {
    const char* p = chunk.data();
    const char* stop = p + n;
    while (p < stop) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
      if (!nl) {
        pending.append(p, stop);
        break;
      }
      pending.append(p, nl);
      if (end) *end += static_cast<long>(pending.size()) + 1;
      one(std::move(pending));
      pending.clear();
      p = nl + 1;
    }
  }
  fclose(f);
  if (!end && !pending.empty()) one(std::move(pending));
  return true;
}

std::vector<HistoryEntry> ReadHistory(const char* path, int* skipped, bool* found) {
  std::vector<HistoryEntry> entries;
  long bad = 0;
  const bool there = ReadHistoryLines(path, [&](const HistoryEntry& e) { entries.push_back(e); }, &bad);
  if (skipped) *skipped = static_cast<int>(std::min<long>(bad, 1L << 30));
  if (found) *found = there;
  return entries;
}

}  // namespace sv
