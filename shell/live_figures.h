// What a host shows beside the PC's screen (the window's title): who is
// logged in and, while a drill or test runs, which one, for how long and how
// fast. The shell keeps them; a host only asks for them.
#pragma once

#include <string>

#include "base/run_kind.h"

namespace sv {

// ---------------------------------------------------------------- for a host
struct LiveFigures {
  std::string learner;  // UTF-8; empty before a log-in
  bool running = false;
  RunKind kind = RunKind::Roots;
  long seconds = 0;  // since the run started, on the PC's clock
  long speed = 0;    // of its count as of the system's last wait for a key
};

// The live figures as of now on the PC's clock (no seconds while no machine
// is set).
LiveFigures LiveFiguresNow();

// ---------------------------------------------------------------- for the shell
// The learner now logged in (the registry's 21 bytes).
void PublishLearner(const unsigned char* name);
// From now on the run's count is taken at every wait for a key. The start-up
// sequence installs it after the run-wide reset, which removes it.
void InstallLiveFigures();
// No learner and no count taken. Part of the run-wide reset.
void ResetLiveFigures();

}  // namespace sv
