// The signals that ask the program to end (SIGTERM, SIGINT, SIGHUP): caught,
// so the host ends the run at its next key wait, the logged-in learner's
// record is saved, and the program then ends by the same signal, with the
// status a shell expects of it.
#pragma once

namespace frontend {

// Catches the three signals from now on. A blocking read or wait they
// interrupt returns EINTR rather than going on.
void InstallStopSignals();

// A descriptor that becomes readable (a byte each time) when one of the
// signals comes: for a host whose waits a signal does not break off. -1
// before InstallStopSignals.
int StopSignalWakeFd();

// The signal that asked the program to end, 0 while none did.
int StopSignalPending();

// Throws sv::StopSignal when one is pending: from inside a key wait.
void ThrowIfStopSignal();

// Ends the program by `signal`, as if it had not been caught.
[[noreturn]] void EndBySignal(int signal);

}  // namespace frontend
