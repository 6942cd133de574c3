// A running system for a test: a scratch working directory holding built
// data files, a machine of the adapter made current with every run-wide state
// reset, and the font loaded when the directory holds it. Suites derive from
// it (beside ::testing::Test) or hold one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "tests/support/screen_text.h"
#include "tests/support/test_machine.h"

namespace svtest {

// The four built data files.
extern const std::vector<std::string> kAllBuiltData;
// Copies the named built data files into directory `to`; a file the build
// did not make fails the test.
void CopyBuiltData(const std::string& to, const std::vector<std::string>& files = kAllBuiltData);

class RunningSystem {
 public:
  explicit RunningSystem(emu::Adapter adapter,
                         const std::vector<std::string>& data = {"R-IDOZI.dat"});
  ~RunningSystem();
  RunningSystem(const RunningSystem&) = delete;
  RunningSystem& operator=(const RunningSystem&) = delete;

  // The whole screen white, as the main screen has it.
  void PaintWhite();
  // What the system wrote to its standard output.
  std::string Console() const { return tm.m().console_text(); }
  // The screen's text as it reads back now.
  ScreenText Screen() const { return ScreenText(tm.Dump()); }

  TempDir dir;  // first: the working directory exists before the machine
  TestMachine tm;
};

// A running system as a suite of its own: a VGA machine and every built data
// file.
class SystemTest : public ::testing::Test, protected RunningSystem {
 protected:
  SystemTest() : RunningSystem(emu::Adapter::Vga, kAllBuiltData) {}
};

}  // namespace svtest
