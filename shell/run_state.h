// The one owner of the state a run leaves behind. Everything the system keeps
// beyond a single call (the services' drawing and key state, the heap budget,
// the composer and its table, the menu bar, the drills', reader's and tests'
// statics, the learner's record and options, the logged-in flag) goes back to
// what a fresh start finds. The start-up sequence calls it before every run;
// a test calls it (through its fixture) to start from the same place.
#pragma once

#include "platform/platform.h"

namespace sv {

void ResetRunState(unsigned long free_memory = kDefaultFreeMemory);

}  // namespace sv
