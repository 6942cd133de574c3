// Test helpers: an emulated machine in memory made current for the system's
// code, scripted keys, a scratch working directory and fixture paths.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace emu {
// How a test parameter of an adapter is shown: by its name.
inline void PrintTo(Adapter a, std::ostream* os) { *os << AdapterName(a); }
}  // namespace emu

namespace svtest {

// A machine of the given adapter, current for the platform services, with
// every run-wide state reset (shell/run_state.h), then in graphics mode with
// graph_driver/graph_screen set for its profile. It keeps the last
// kTestTones tones and kTestConsoleBytes console bytes for the tests to read.
constexpr size_t kTestTones = 1 << 16;
constexpr size_t kTestConsoleBytes = 1 << 20;
class TestMachine {
 public:
  explicit TestMachine(emu::Adapter adapter);
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  emu::Machine& m() { return machine_; }
  const emu::Machine& m() const { return machine_; }
  // Queues keys written in the key-script syntax: "abc{Enter}{F1}{Up}".
  void Type(const std::string& script);
  // The screen's text as the headless {dump} reads it (needs a loaded font).
  // Reads only; the machine must be the current one.
  std::string Dump() const;
  // Byte of video memory at pixel row y, byte column x (plane for EGA/VGA).
  unsigned char VideoByte(int y, int x, int plane = 0) const;
  // The colour the graphics services draw lines in now, as the screen shows
  // it (lit is 15 on the two-colour adapters): one pixel drawn with every
  // plane enabled, then put back with the sequencer as it was. The machine
  // must be the current one.
  int DrawingColor();
  // The console row (8 x 16 cells from the top) that shows `text` from its
  // first column as the BIOS teletype draws it, the machine's own glyphs in
  // colour 15 on 0; -1 when none does. The font's read-back (Dump) knows
  // only the system's glyphs.
  int ConsoleRowShowing(const std::string& text) const;

 private:
  emu::Machine machine_;
};

// A fresh empty directory made the working directory for the test's life.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string old_cwd_;
};

// A whole file's bytes ("" when it cannot be read), and a file written whole.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// tests/fixtures/<name>
std::string Fixture(const std::string& name);
// The built data file of that name (R-IDOZI.dat, ssorvan.dat, ...).
std::string BuiltData(const std::string& name);

// All four adapters, for TEST_P, and the name of each case: the adapter's
// ("cga", "ega", "hercules", "vga").
std::vector<emu::Adapter> AllAdapters();
std::string AdapterParamName(const ::testing::TestParamInfo<emu::Adapter>& info);

}  // namespace svtest
