// How a key wait ends a run when no key will come: thrown from inside a key
// wait (by the key services when a host's keys ran dry, by a host when its
// window closes or a signal asks the program to end) and caught by the start-up sequence or the host, never by
// the system's own code.
#pragma once

namespace sv {

// The key source ran dry while the system waited for a key (headless script
// out of keys, or the window closed): thrown from getch()/bioskey().
struct KeysExhausted {};
// Thrown by a front end from inside a key wait when the learner closes the
// window (or the desktop asks the program to quit).
struct WindowClosed {};
// Thrown by a front end from inside a key wait when a signal (SIGTERM,
// SIGINT, SIGHUP) asked the program to end.
struct StopSignal {
  int number;
};

}  // namespace sv
