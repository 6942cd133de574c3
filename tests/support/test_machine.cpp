/*
 * Gives tests an emulated machine, a scratch directory and whole-file access. TestMachine
 * publishes its machine through sv::SetMachine, and the graphics calls then work on that shared
 * current machine. TempDir likewise changes the working directory of the whole process, so nested
 * ones must end in reverse order of creation.
 */
#include "tests/support/test_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "base/screen.h"
#include "frontend/headless/key_script_format.h"
#include "platform/platform.h"
#include "shell/run_state.h"

namespace svtest {

int TestMachine::ConsoleRowShowing(const std::string& text) const {
  auto shows = [&](int row) {
    for (size_t k = 0; k < text.size(); ++k) {
      const uint8_t* glyph = emu::RomGlyph(static_cast<uint8_t>(text[k]));
      for (int r = 0; r < 16; ++r)
        for (int b = 0; b < 8; ++b) {
          // Bit 7 is the leftmost pixel of a glyph row, so b = 0 shifts by 7. Character k starts
          // at pixel column 8k, and row 2 at pixel row 32.
          const bool lit = (glyph[r] >> (7 - b)) & 1;
          if (machine_.Pixel(static_cast<int>(k) * 8 + b, row * 16 + r) != (lit ? 15 : 0)) return false;
        }
    }
    return true;
  };
  for (int row = 0; row < machine_.height() / 16; ++row)
    if (shows(row)) return row;
  return -1;
}

TestMachine::TestMachine(emu::Adapter adapter) : machine_(adapter) {
  machine_.KeepTones(kTestTones);
  machine_.KeepConsole(kTestConsoleBytes);
  // This must come before detectgraph and initgraph, which take no machine argument.
  sv::SetMachine(&machine_);
  sv::ResetRunState();
  int driver = 0, mode = 0;
  sv::detectgraph(&driver, &mode);
  sv::initgraph(&driver, &mode, "bgi");
  sv::graph_driver.Init(emu::AdapterCode(adapter));
  sv::graph_screen.Init(sv::graph_driver.graph_driver);
}

TestMachine::~TestMachine() {
  // Cleared only while this machine is still the current one, so a machine set later is not unset.
  if (sv::HaveMachine() && &sv::machine() == &machine_) sv::SetMachine(nullptr);
}

void TestMachine::Type(const std::string& script) {
  std::vector<frontend::ScriptEvent> events;
  std::string error;
  // The whole script is parsed before the first event runs, so a malformed one throws without
  // queuing keys.
  if (!frontend::ParseKeyScript(script, &events, &error))
    throw std::invalid_argument("key script: " + error);
  for (const frontend::ScriptEvent& e : events) {
    switch (e.kind) {
      case frontend::ScriptEvent::Kind::Key: machine_.PushKey(e.key); break;
      case frontend::ScriptEvent::Kind::Wait: machine_.AdvanceMs(e.wait_ms); break;
      default: break;  // shots and dumps are the headless runner's; tests call Dump()
    }
  }
}

unsigned char TestMachine::VideoByte(int y, int x, int plane) const {
  uint16_t segment = 0, offset = 0;
  // A position with no address reads as 0, the same as a blank byte.
  if (!machine_.RowAddress(y, x, &segment, &offset)) return 0;
  if (machine_.planar()) return machine_.PlaneByte(plane, offset);
  return machine_.PeekB(segment, offset);
}

int TestMachine::DrawingColor() {
  const uint8_t index = machine_.In(0x3C4), mask = machine_.map_mask();
  const uint8_t old = machine_.Pixel(0, 0);
  machine_.Out(0x3C4, 2);
  // Mask 0x0F opens all four planes; with one closed, the pixel would keep that plane's old bit
  // and show a mixed colour.
  machine_.Out(0x3C5, 0x0F);
  sv::line(0, 0, 0, 0);
  const int color = machine_.Pixel(0, 0);
  machine_.SetPixel(0, 0, old);
  // The mask goes back while the index still selects register 2; restoring the index first could
  // send the mask to another register.
  machine_.Out(0x3C5, mask);
  machine_.Out(0x3C4, index);
  return color;
}

TempDir::TempDir() {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) old_cwd_ = cwd;
  // Under $TMPDIR when it is set (the fuzz targets choose a memory file
  // system, where the system's fsync after every record costs nothing).
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/sorvan-test-XXXXXX";
  // mkdtemp replaces the X's inside tmpl itself, so path_ can be taken only afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("TempDir: mkdtemp failed");
  path_ = tmpl;
  if (::chdir(path_.c_str()) != 0) throw std::runtime_error("TempDir: chdir failed");
}

TempDir::~TempDir() {
  if (!old_cwd_.empty() && ::chdir(old_cwd_.c_str()) != 0) {
    // Nowhere better to go; the directory is removed all the same.
  }
  // With an error code, remove_all reports a failed removal without throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& bytes) const {
  WriteFile(File(name), bytes);
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(File(name)); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Fixture(const std::string& name) { return std::string(SORVAN_SOURCE_DIR) + "/tests/fixtures/" + name; }

std::string BuiltData(const std::string& name) { return std::string(SORVAN_DATA_BUILD_DIR) + "/" + name; }

std::vector<emu::Adapter> AllAdapters() {
  return {emu::Adapter::Cga, emu::Adapter::Ega, emu::Adapter::Hercules, emu::Adapter::Vga};
}

std::string AdapterParamName(const ::testing::TestParamInfo<emu::Adapter>& info) {
  return emu::AdapterName(info.param);
}

}  // namespace svtest
