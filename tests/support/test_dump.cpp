#include "frontend/headless/screen_dump.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace svtest {

std::string TestMachine::Dump() {
  sv::SetMachine(&machine_);
  return frontend::DumpScreen();
}

}  // namespace svtest
