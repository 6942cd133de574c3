// The start-up sequence around the system's main.
#include "shell/startup.h"

#include "base/scope_exit.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "shell/run_state.h"
#include "users/user.h"

namespace sv {

RunResult RunSystem(unsigned long free_memory) {
  ResetRunState(free_memory);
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
    result.status = e.status;
    result.ended_by_exit = true;
  } catch (const WindowClosed&) {
    result.window_closed = true;
    result.status = 0;
    if (user_logged_in) {
      // Saved as the exit command does. With the window gone no key can
      // answer a retry prompt; whatever ends the save ends the run.
      try {
        user.Save();
      } catch (const ProgramExit& e) {
        result.status = e.status;
        result.ended_by_exit = true;
      } catch (const WindowClosed&) {
      } catch (const KeysExhausted&) {
      }
    }
  }
  return result;
}

}  // namespace sv
