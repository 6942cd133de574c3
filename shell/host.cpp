// The door's run: the host's options set where the system reads them, then
// the start-up sequence.
#include "shell/host.h"

#include "platform/platform.h"
#include "progress/weak.h"
#include "shell/startup.h"

namespace sv {

RunResult RunSystemOn(emu::Machine& machine, const SystemOptions& options) {
  SetDataDirectory(options.data_directory);
  SetWeakPractice(options.weak_practice);
  SetStartNotices(options.start_notices);
  SetMachine(&machine);
  return RunSystem(options.free_memory.value_or(kDefaultFreeMemory));
}

}  // namespace sv
