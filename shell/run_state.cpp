#include "shell/run_state.h"

#include "base/screen.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "lessons/practice.h"
#include "progress/run_log.h"
#include "shell/live_figures.h"
#include "shell/startup.h"
#include "typing_test/testsorvan.h"
#include "ui/menu.h"
#include "ui/reader.h"
#include "ui/sound.h"
#include "users/user.h"

namespace sv {

void ResetRunState(unsigned long free_memory, CodeTable code_table) {
  // What the last run still holds on the heap goes back first; the budget is
  // set afresh after.
  ResetHanzi();
  if (code_table == CodeTable::Keep)
    ResetComposer();
  else
    ResetSorvan();
  Menu::Reset();
  Sound::Reset();
  Practice::Reset();
  Reader::Reset();
  Sorvantest::Reset();
  ResetUser();
  ResetLogIn();
  ResetHistoryNotices();
  ResetLiveFigures();
  ResetDisplay();
  ResetServices(free_memory);
}

}  // namespace sv
