#include "shell/live_figures.h"

#include "platform/platform.h"
#include "progress/run_log.h"
#include "progress/text.h"

namespace sv {
namespace {

std::string learner;

// The count of the run in progress at the last wait for a key: it changes
// only while the system runs, and a host asks while the system waits.
class CountAtKeyWait : public KeyWaitObserver {
 public:
  void BeforeKeyWait() override {
    const RunLog* run = RunInProgress();
    serial_ = run ? run->serial() : 0;
    count_ = run ? run->MeasureNow().count : 0;
  }
  // The count taken for `run`; 0 for a run started since.
  long CountOf(const RunLog& run) const { return run.serial() == serial_ ? count_ : 0; }
  void Reset() {
    serial_ = 0;
    count_ = 0;
  }

 private:
  unsigned long serial_ = 0;  // of the run counted; no run has 0
  long count_ = 0;
};
CountAtKeyWait count_at_key_wait;

}  // namespace

LiveFigures LiveFiguresNow() {
  LiveFigures f;
  f.learner = learner;
  const RunLog* run = RunInProgress();
  if (!run) return f;
  f.running = true;
  f.kind = run->kind();
  if (HaveMachine()) {
    struct time now;
    gettime(&now);
    f.seconds = run->meter().SecondsTo(now);
  }
  f.speed = run->meter().Speed(count_at_key_wait.CountOf(*run), f.seconds);
  return f;
}

void PublishLearner(const unsigned char* name) { learner = GbToUtf8(TrimmedName(name)); }

void InstallLiveFigures() { SetKeyWaitObserver(&count_at_key_wait); }

void ResetLiveFigures() {
  learner.clear();
  count_at_key_wait.Reset();
}

}  // namespace sv
