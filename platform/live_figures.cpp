// The live figures of the run in progress, for a host to show.
#include "platform/platform.h"
#include "platform/platform_state.h"

namespace sv {

namespace {
LiveFigures figures;
std::function<long()> live_count;
}  // namespace

const LiveFigures& live_figures() { return figures; }

void SetLiveLearner(const std::string& utf8) { figures.learner = utf8; }

void BeginLiveRun(RunKind kind, const RunMeter& meter, std::function<long()> count) {
  figures.running = true;
  figures.kind = kind;
  figures.meter = meter;
  figures.count = 0;
  live_count = std::move(count);
}

void EndLiveRun() {
  figures.running = false;
  figures.count = 0;
  live_count = nullptr;
}

void RefreshLiveFigures() {
  if (figures.running && live_count) figures.count = live_count();
}

void ResetLiveFigures() {
  EndLiveRun();
  figures = LiveFigures();
}

}  // namespace sv
