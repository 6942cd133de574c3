/*
 * The handler keeps the first stop signal in a flag and writes a byte to a pipe, so waits can
 * notice either; ThrowIfStopSignal turns the flag into an exception, and EndBySignal dies by the
 * default action.
 */
#include "frontend/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "shell/host.h"

namespace frontend {

namespace {

volatile std::sig_atomic_t pending = 0;
int wake_pipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  if (pending == 0) pending = signal;
  if (wake_pipe[1] >= 0) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(wake_pipe[1], &byte, 1);
    errno = saved;
  }
}

}  // namespace

void InstallStopSignals() {
  // A repeated call keeps the existing pipe. The write end is non-blocking, so a full pipe cannot
  // hang the handler.
  if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC) == 0)
    ::fcntl(wake_pipe[1], F_SETFL, ::fcntl(wake_pipe[1], F_GETFL) | O_NONBLOCK);
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for keys comes back to look
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &action, nullptr);
}

int StopSignalWakeFd() { return wake_pipe[0]; }

int StopSignalPending() { return pending; }

void ThrowIfStopSignal() {
  if (pending != 0) throw sv::StopSignal{pending};
}

void EndBySignal(int signal) {
  // What the run wrote is out before the signal ends the program.
  std::fflush(nullptr);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // While blocked, the raised signal would only stay pending; _exit then gives 143 for SIGTERM
  // (15).
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace frontend
