// The start-up sequence around the system's main: construct hanzi, run main,
// destroy hanzi, also when the system ends through exit().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/host.h"  // RunResult

namespace sv {

// The system's own main (shell/system_main.cpp).
int SystemMain();
// Splash screen (shell/face.cpp).
void face();

struct Face_locate {
  unsigned x0, y0, wi, hi, color1, color2;
};
extern const Face_locate face_locate[4];

// Runs the whole system on the current machine, from the run-wide reset
// (shell/run_state.h) on, with `free_memory` bytes of heap. KeysExhausted
// propagates to the caller, after hanzi has been destroyed. On WindowClosed,
// and after a fatal error (exit()), the logged-in learner's record is saved
// as the exit command does.
RunResult RunSystem(unsigned long free_memory = kDefaultFreeMemory);

// The host's notices for this run (shell/host.h), and their showing: once,
// on a cleared screen in the system's message style, until a key; the screen
// is cleared again after it. Nothing is shown when there are none.
void SetStartNotices(std::vector<std::string> lines);
// Called once by ShowStartNotices before it shows them; its lines are added.
void SetBeforeRecords(std::function<std::vector<std::string>()> before);
void ShowStartNotices();

// Set once a learner is logged in, so the end of a run knows whom to save.
extern bool user_logged_in;
// Nobody logged in. Part of the run-wide reset (shell/run_state.h).
void ResetLogIn();

}  // namespace sv
