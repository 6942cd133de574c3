// How a key wait ends a run when no key will come: a host throws these from
// inside a key wait, and the system's start-up sequence or its host catches
// them, never the system's own code.
#pragma once

namespace sv {

// The key source ran dry while the system waited for a key (headless script
// out of keys, or the window closed): thrown from getch()/bioskey().
struct KeysExhausted {};
// Thrown by a front end from inside a key wait when the learner closes the
// window (or the desktop asks the program to quit).
struct WindowClosed {};

}  // namespace sv
