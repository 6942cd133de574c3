// The one reset of the state a run leaves behind, so that every run starts
// from what a fresh start finds. It only calls the owners' own resets: hanzi
// (no text object, no first byte waiting in a writer), the composer and its
// code table with the table's index, the menu bar, the sound option, the
// drills (their window, the level option), the reader (its section and
// window), the comprehensive test (its article and counts), the learner's
// record, the logged-in flag, the live figures, the display profile, and last the services
// (graphics and key state, the heap budget set to `free_memory`; their reset
// says what else). Layouts that every use sets from the profile before it
// draws, and the host's choices (the weak practice option, the machine, the
// data directory), are not run state.
// The start-up sequence calls it before every run; a test calls it (through
// its fixture) to start from the same place.
#pragma once

#include "platform/platform.h"

namespace sv {

// What a reset gives back of the code table it loaded: everything, as a new
// run finds it, or the table kept for a process that starts the system
// thousands of times (the fuzz targets), which is all a reload would change.
enum class CodeTable { Unload, Keep };

void ResetRunState(unsigned long free_memory = kDefaultFreeMemory,
                   CodeTable code_table = CodeTable::Unload);

}  // namespace sv
