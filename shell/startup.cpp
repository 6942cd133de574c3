// The start-up sequence around the system's main.
#include "shell/startup.h"

#include "base/scope_exit.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "shell/live_figures.h"
#include "shell/run_state.h"
#include "users/user.h"

namespace sv {

namespace {

// The logged-in learner's record, saved before a run that did not reach the
// exit command ends. With no key to answer a retry prompt (the window gone,
// the script spent), whatever ends the save ends the run.
void SaveBeforeTheEnd(RunResult* result) {
  if (!user_logged_in) return;
  try {
    user.Save();
  } catch (const ProgramExit& e) {
    result->status = e.status;
    result->ended_by_exit = true;
  } catch (const WindowClosed&) {
  } catch (const KeysExhausted&) {
  } catch (const StopSignal&) {
  }
}

}  // namespace

RunResult RunSystem(unsigned long free_memory) {
  ResetRunState(free_memory);
  InstallLiveFigures();
  RunResult result;
  // However the run ends, abandoned runs included, hanzi goes at its end;
  // what the folders hold they give back themselves as the run unwinds.
  ScopeExit end_hanzi([] {
    if (HanziConstructed()) DestroyHanzi();
  });
  try {
    ConstructHanzi();
    result.status = SystemMain();
  } catch (const ProgramExit& e) {
    // A fatal error (its message already shown): the learner's results are
    // kept before the program ends.
    result.status = e.status;
    result.ended_by_exit = true;
    SaveBeforeTheEnd(&result);
  } catch (const WindowClosed&) {
    // Saved as the exit command does.
    result.window_closed = true;
    result.status = 0;
    SaveBeforeTheEnd(&result);
  } catch (const StopSignal& s) {
    // Saved too; the host then ends the program by the signal.
    result.stop_signal = s.number;
    result.status = 128 + s.number;
    SaveBeforeTheEnd(&result);
  }
  return result;
}

}  // namespace sv
