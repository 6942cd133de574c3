// The system's one door for a host (the window, the headless runner, the
// browser): a host builds the machine, runs the system on it through this
// header and shows and feeds the machine (machine/machine.h). It sees nothing
// else of the system: no folder's globals, no font, no services.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/gb2312_text.h"  // the system's text as UTF-8: the console echo
#include "base/key_wait.h"     // KeysExhausted, WindowClosed, StopSignal: how a key wait ends a run
#include "base/run_kind.h"     // RunKind, RunKindTitle: the live figures' run
#include "base/terminal_text.h"  // TerminalText: the echo shows control bytes
#include "base/version.h"      // SORVAN_VERSION
#include "machine/machine.h"
#include "platform/safe_file.h"  // OpenRegular, CreateTempBeside: the host's own files in a shared folder

namespace sv {

// What a host decides about a run, as its command line says.
struct SystemOptions {
  // What coreleft reports at the start; nothing for the default (more than
  // the 260 000 bytes the font needs to stay in memory).
  std::optional<unsigned long> free_memory;
  // Single-character and word-group practice bring back the weak characters.
  bool weak_practice = false;
  // The installed data files, where searchpath looks last.
  std::string data_directory;
  // What the host did before the start that the learner must know of (a
  // newer tutorial put beside their own copy): English lines, each under 80
  // characters, shown once after the splash, before the log-in.
  std::vector<std::string> start_notices;
  // Called once after the splash, before the learner's files are first
  // read: a host whose folder is still being read in (the browser's) shows
  // the splash meanwhile. The lines it returns are shown as start_notices
  // are. Nothing by default.
  std::function<std::vector<std::string>()> before_records;
  // Called after each write the system counts as saved (a file committed, a
  // history line written) and before it goes on: a host whose files live in
  // memory (the browser's) makes them last there. Nothing by default.
  std::function<void()> after_commit;
};

struct RunResult {
  int status = 0;
  bool ended_by_exit = false;  // exit() was called (a fatal message, mostly)
  bool window_closed = false;  // ended by WindowClosed, after saving the record
  int stop_signal = 0;         // ended by StopSignal, after saving the record
};

// Runs the whole system on `machine` from a fresh start. The machine stays
// the one the system's services act on (and the screen is read from) until
// the next run. KeysExhausted propagates to the caller; on WindowClosed and
// StopSignal, and after a fatal error (exit()), the logged-in learner's
// record is saved as the exit command does.
RunResult RunSystemOn(emu::Machine& machine, const SystemOptions& options);

// The text on the screen of the machine the system runs on, read back from
// its pixels with the font the system loaded.
struct ScreenText {
  struct Run {
    int y = 0;         // pixel row of the glyph cells' top
    int column = 0;    // text column, from 1
    std::string text;  // UTF-8
  };
  int width = 0;  // the screen's size in pixels
  int height = 0;
  int profile = -1;       // the display profile 0..3 the system lays out by
  std::vector<Run> runs;  // by row, then column; none before the font is loaded
};

// Glyphs of the loaded font are matched as whole 8x18 and 16x18 cells at
// byte-aligned positions, in any pair of colours, either way round. A run is
// a row of adjacent glyphs in the same colours; a single blank cell of the
// background colour between two glyphs belongs to the run, wider gaps start
// a new one. Blank cells are not reported on their own. Only reads: the
// system's state stays as it is.
ScreenText ReadScreenText();

// What a host shows beside the PC's screen (the window's title): who is
// logged in and, while a drill or test runs, which one, for how long and how
// fast.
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

}  // namespace sv
