#include "hanzi/screen_dump.h"
#include "shell/platform/platform.h"
#include "tests/support/test_machine.h"

namespace svtest {

std::string TestMachine::Dump() {
  sv::SetMachine(&machine_);
  return sv::DumpScreen();
}

}  // namespace svtest
