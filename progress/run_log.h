// The history line of one timed run: what the drill or test judged wrong
// and what the learner asked for with F1 are noted while it runs, and the line
// is appended when it ends, before its result window shows. A run cut short
// (the window closed, the program ended) is appended as far as it went, marked
// abandoned, when the log goes out of scope unfinished. Until it ends it is
// the run in progress, which the window's title shows.
#pragma once

#include <functional>
#include <string>

#include "base/run_kind.h"
#include "base/run_meter.h"
#include "progress/history.h"

namespace sv {

class RunLog {
 public:
  // What the run measured so far, worked out as at its end.
  using Measure = std::function<RunFigures()>;

  // A run of `kind` by the learner `name` (the registry's 21 bytes), timed
  // by `meter`. It is the run the Note functions below note for, until it
  // ends.
  RunLog(RunKind kind, const unsigned char* name, const RunMeter& meter, Measure measure);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // The run ended as its result window will show it: its line goes to disk now.
  void Finish(const RunFigures& figures);

  // Tells this run apart from every other of the process, also from one
  // started later at the same address.
  unsigned long serial() const { return serial_; }
  RunKind kind() const { return kind_; }
  bool finished() const { return finished_; }  // its line is written
  const RunMeter& meter() const { return meter_; }
  // What the run measured so far, by the clock now.
  RunFigures MeasureNow() const { return measure_(); }

  void Error(const std::string& item) { ++errors_[item]; }
  void TakeBackError(const std::string& item);
  void Hint(const std::string& item) { ++hints_[item]; }

 private:
  void Append(const RunFigures& figures, bool abandoned);

  unsigned long serial_;
  RunKind kind_;
  RunMeter meter_;
  std::string learner_;
  Measure measure_;
  ItemCounts errors_, hints_;
  bool finished_ = false;
  RunLog* outer_;
};

// For the run in progress, where the drills judge: the expected item
// (`bytes` of it: 2 for a root or a character, 1 for an ASCII byte) was typed
// wrong, a wrong entry of it was taken back, its code was asked for with F1.
// Outside a run they note nothing.
void NoteError(const unsigned char* item, int bytes);
void TakeBackError(const unsigned char* item, int bytes);
void NoteHint(const unsigned char* item, int bytes);

// The learner's records were cleared: a marker line.
void LogRecordsCleared(const unsigned char* name);

// A history that is a symbolic link or no regular file refuses every line:
// the first refused line of a run that ended (not one cut short) is said on
// the screen, once, with a key to continue. This resets it, as part of the
// run-wide reset (shell/run_state.h).
void ResetHistoryNotices();

// The run whose line is still to be written (the innermost, were runs
// nested); nullptr outside a run and once its line is written.
const RunLog* RunInProgress();

}  // namespace sv
