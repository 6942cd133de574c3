// A disk that fails as a test asks, so a test can see what the system does
// when a disk is write-protected or full. Asking for a failure puts it under
// the file services (platform/file_system.h); the run-wide reset
// (shell/run_state.h) mends it.
#pragma once

namespace svtest {

// Every fopen of `name` (base name compared, case ignored) in a mode that
// writes, and every open_append of it, fails while set; nullptr clears.
void FailWritesTo(const char* name);
// Every fwrite and write fails after `bytes` more bytes were written (disk
// full): the write that crosses the limit writes only what is left; -1 off.
void FailWritesAfter(long bytes);
// Every fcommit fails while set (a disk that loses what it was given).
void FailCommits(bool on);
// Calls `pause` before every seek and write of a stream (nullptr: none), so
// another program gets to run between what this one read and what it does
// with it.
void PauseBeforeSeeksAndWrites(void (*pause)());
// Every try for a lock fails with `error` (ENOLCK: a file system without
// locks; EAGAIN: another program holds it), and lockfile waits `wait_ms`
// before it gives up; 0 clears both.
void FailLocks(int error, int wait_ms = 0);

}  // namespace svtest
