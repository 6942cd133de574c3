// The live figures a host shows (shell/host.h): the shell keeps them, taking
// the run's count at every wait for a key.
#pragma once

#include "shell/host.h"  // LiveFigures, LiveFiguresNow

namespace sv {

// ---------------------------------------------------------------- for the shell
// The learner now logged in (the registry's 21 bytes).
void PublishLearner(const unsigned char* name);
// From now on the run's count is taken at every wait for a key. The start-up
// sequence installs it after the run-wide reset, which removes it.
void InstallLiveFigures();
// No learner and no count taken. Part of the run-wide reset.
void ResetLiveFigures();

}  // namespace sv
