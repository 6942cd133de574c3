#include <stdexcept>

#include "frontend/headless/screen_dump.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace svtest {

// Only reads: the screen is observed as the system left it.
std::string TestMachine::Dump() const {
  if (!sv::HaveMachine() || &sv::machine() != &machine_)
    throw std::logic_error("TestMachine::Dump: this machine is not the current one");
  return frontend::DumpScreen();
}

}  // namespace svtest
