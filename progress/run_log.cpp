#include "progress/run_log.h"

#include "progress/text.h"

namespace sv {
namespace {

RunLog* current = nullptr;
unsigned long runs_started = 0;  // only ever counts on: serials never repeat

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
  AppendHistory(RunLine(PcDateTime(), learner_, run));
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
  AppendHistory(ClearedLine(PcDateTime(), TrimmedName(name)));
}

const RunLog* RunInProgress() { return current && !current->finished() ? current : nullptr; }

}  // namespace sv
