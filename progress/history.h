// history.jsonl: one JSON object a line, appended by every drill and test as
// it ends (or is abandoned), and a marker line where a learner's records were
// cleared. The program only ever appends to it.
#pragma once

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/run_kind.h"

namespace sv {

inline constexpr char kHistoryFile[] = "history.jsonl";
// The kind of the marker line: the learner's records were cleared here.
inline constexpr char kClearedKind[] = "cleared";

// Items (GB2312 bytes: a root, a character or an ASCII byte) and how often.
using ItemCounts = std::map<std::string, long>;

// What a run measured, as its result window shows it.
struct RunFigures {
  long seconds = 0;          // the elapsed seconds of the speed
  long count = 0;            // what the speed counts: items, or bytes
  long speed = 0;
  std::string accuracy;      // article: the "%5.2f" text, blanks trimmed
  long effective_speed = 0;  // article
  int article = -1;          // article: its section number in testtext.txt
};

struct RunOutcome {
  RunKind kind = RunKind::Roots;
  RunFigures figures;
  ItemCounts errors;  // expected item -> times typed wrong
  ItemCounts hints;   // item -> times asked for with F1
  bool abandoned = false;
};

// The PC's date and time now, "2026-12-21T10:00:30".
std::string PcDateTime();

// One line of the history, without its line end. `learner` is the name's
// bytes (TrimmedName).
std::string RunLine(const std::string& when, const std::string& learner, const RunOutcome& run);
std::string ClearedLine(const std::string& when, const std::string& learner);

// Appends `line` and a line end in one write to the end of the file, after
// a line end of its own when the file's last line was cut short, and waits
// until it is on disk. False, with a message on standard error and errno
// saying why, when it could not be written whole; whatever part of it reached the file is a damaged
// line that readers skip.
bool AppendHistory(const std::string& line, const char* path = kHistoryFile);

// The figures a reader keeps: an edited line's huge numbers are held at this
// bound, and sums of them stop there too, so nothing wraps. 2^53 where long
// has 64 bits; a quarter of its range where it has 32 (the browser's build).
inline constexpr long kFigureLimit =
    static_cast<long>(std::min<long long>(1LL << 53, std::numeric_limits<long>::max() / 4));
// *total + value, held within +-kFigureLimit.
void AddFigure(long* total, long value);

// The first bytes of UTF-8 text, at most `max_bytes`, cut back to a
// character's start.
std::string Utf8Prefix(const std::string& text, size_t max_bytes);

// One whole line as a reader takes it. A field missing or of another type
// reads as absent; a number with a fraction counts as its whole part, and
// one beyond +-kFigureLimit as that limit.
struct HistoryEntry {
  std::string text;                 // the line as it stands in the file
  std::string time;                 // "2026-12-21T10:00:30", the PC's time at the end
  std::string kind;                 // as written
  std::optional<RunKind> run_kind;  // none for the marker and for kinds no run has
  std::string learner;              // UTF-8
  std::string learner_gb;           // the name's bytes, from their hex
  std::string learner_hex;          // that hex as written: the report tells learners apart by it
  long seconds = 0;
  long count = 0;
  long speed = 0;
  std::string accuracy_text;            // article: as written
  std::optional<double> accuracy;       // article: that text as a number, when it is one
  std::optional<long> effective_speed;  // article
  std::optional<long> article;          // article: its section of testtext.txt
  ItemCounts errors;  // UTF-8 items; counts that are no positive number left out
  ItemCounts hints;
  bool abandoned = false;

  bool Cleared() const { return kind == kClearedKind; }
  std::string Day() const { return Utf8Prefix(time, 10); }
};

// One line (without its line end) as a reader takes it; none when it is no
// JSON object with "v" and "kind" (a line cut short by a crash).
std::optional<HistoryEntry> ParseHistoryLine(std::string line);

// The lines of the file that are JSON objects with "v" and "kind", handed to
// `take` one at a time in file order, read line by line (the file is never
// held whole); the others (a line cut short by a crash) are skipped and
// counted in *skipped. False when there is no file.
bool ReadHistoryLines(const char* path, const std::function<void(const HistoryEntry&)>& take,
                      long* skipped = nullptr);

// The lines from byte `offset` on. With `end`, lines without their line end
// at the end of the file are left (a write may be finishing them) and *end
// is the offset after the last line end; without it they are taken too.
bool ReadHistoryFrom(const char* path, long offset, const std::function<void(const HistoryEntry&)>& take,
                     long* end, long* skipped = nullptr);

// The same lines gathered, for small histories and tests.
std::vector<HistoryEntry> ReadHistory(const char* path = kHistoryFile, int* skipped = nullptr,
                                      bool* found = nullptr);

}  // namespace sv
