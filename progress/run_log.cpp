#include "progress/run_log.h"

#include <cerrno>

#include "platform/platform.h"
#include "progress/text.h"
#include "ui/getkey.h"

namespace sv {
namespace {

RunLog* current = nullptr;
unsigned long runs_started = 0;  // only ever counts on: serials never repeat
bool refusal_said = false;

// A history that is a link or no file at all keeps no run of the session:
// the first line it refuses is said on the screen too, once, and waits for a
// key. Not while a run unwinds (`may_wait` false): no key is asked for then.
void AppendOrSay(const std::string& line, bool may_wait) {
  if (AppendHistory(line)) return;
  const int err = errno;
  const char* what = err == ELOOP                     ? "is a link"
                     : err == EINVAL || err == EISDIR ? "is not a file"
                                                      : nullptr;
  if (!what || !may_wait || refusal_said) return;
  refusal_said = true;
  // On a line of its own, wherever an earlier prompt left the cursor.
  printf("\nWarning: %s %s, runs are not kept in it!\n", kHistoryFile, what);
  printf("Press any key to continue!");
  GetKey();
}

std::string Item(const unsigned char* item, int bytes) {
  return std::string(reinterpret_cast<const char*>(item), static_cast<size_t>(bytes));
}

}  // namespace

RunLog::RunLog(RunKind kind, const unsigned char* name, const RunMeter& meter, Measure measure)
    : serial_(++runs_started),
      kind_(kind),
      meter_(meter),
      learner_(TrimmedName(name)),
      measure_(std::move(measure)),
      outer_(current) {
  current = this;
}

RunLog::~RunLog() {
  current = outer_;
  if (finished_) return;
  // Unwinding (the window closed, the keys ran out, the program ended): the
  // run as far as it went. Nothing may escape a destructor on the way out.
  try {
    Append(measure_(), true);
  } catch (...) {
  }
}

void RunLog::Finish(const RunFigures& figures) {
  if (finished_) return;
  finished_ = true;
  Append(figures, false);
}

void RunLog::TakeBackError(const std::string& item) {
  auto it = errors_.find(item);
  if (it == errors_.end()) return;
  if (--it->second <= 0) errors_.erase(it);
}

void RunLog::Append(const RunFigures& figures, bool abandoned) {
  RunOutcome run;
  run.kind = kind_;
  run.figures = figures;
  run.errors = errors_;
  run.hints = hints_;
  run.abandoned = abandoned;
  AppendOrSay(RunLine(PcDateTime(), learner_, run), !abandoned);
}

void NoteError(const unsigned char* item, int bytes) {
  if (current) current->Error(Item(item, bytes));
}

void TakeBackError(const unsigned char* item, int bytes) {
  if (current) current->TakeBackError(Item(item, bytes));
}

void NoteHint(const unsigned char* item, int bytes) {
  if (current) current->Hint(Item(item, bytes));
}

void LogRecordsCleared(const unsigned char* name) {
  AppendOrSay(ClearedLine(PcDateTime(), TrimmedName(name)), true);
}

void ResetHistoryNotices() { refusal_said = false; }

const RunLog* RunInProgress() { return current && !current->finished() ? current : nullptr; }

}  // namespace sv
