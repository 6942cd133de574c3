// The start-up sequence around the system's main.
#include "shell/startup.h"

#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "ui/menu.h"
#include "users/user.h"

namespace sv {

namespace {

void EndHanzi() {
  if (HanziConstructed()) DestroyHanzi();
}

// A run abandoned inside the menu bar's key loop leaves its save-under
// buffer allocated; give it back so the next run starts with the same heap.
void ReleaseMenuBuffer() {
  if (Menu::image_buf) {
    free(Menu::image_buf);
    Menu::image_buf = nullptr;
  }
}

}  // namespace

RunResult RunSystem() {
  RunResult result;
  user_logged_in = false;
  try {
    ConstructHanzi();
    result.status = SystemMain();
  } catch (const ProgramExit& e) {
    result.status = e.status;
    result.ended_by_exit = true;
  } catch (const WindowClosed&) {
    ReleaseMenuBuffer();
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
  } catch (const KeysExhausted&) {
    ReleaseMenuBuffer();
    EndHanzi();
    throw;
  }
  EndHanzi();
  return result;
}

}  // namespace sv
