// What the fuzz targets share: an input taken apart field by field, one
// scratch working directory for the whole run, keys for the system that end
// its run when they are used up, and the report of a broken property.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "machine/machine.h"
#include "machine/scan_codes.h"
#include "platform/platform.h"
#include "shell/run_state.h"
#include "tests/support/test_machine.h"

namespace svfuzz {

// An input read from the front: single bytes and words for the choices, then
// the bytes that are the file or text under test.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
  unsigned Word() {
    const unsigned lo = Byte();
    return lo | static_cast<unsigned>(Byte()) << 8;
  }
  std::string Bytes(size_t n) {
    n = std::min(n, left());
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string Rest() { return Bytes(left()); }
  size_t left() const { return static_cast<size_t>(end_ - p_); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

[[noreturn]] inline void Broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

// The working directory of the whole run, made on first use.
inline const svtest::TempDir& Scratch() {
  static const svtest::TempDir dir;
  return dir;
}

// Copies built data files (R-IDOZI.dat, ...) into it.
inline void CopyBuiltData(std::initializer_list<const char*> names) {
  for (const char* name : names)
    std::filesystem::copy_file(svtest::BuiltData(name), Scratch().File(name),
                               std::filesystem::copy_options::overwrite_existing);
}

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The machine for one input of the targets that run the system's screens:
// one per adapter for the whole run, put back to a new machine's state (keys,
// video memory, ports, clock) and current, with the system's run state reset
// as at the start of a run, but for the code table, which is loaded once
// (reloading it took three quarters of every input's time), then in graphics
// mode with the font loaded. The built font and code table are copied into
// the working directory on first use.
inline emu::Machine& FreshMachine(emu::Adapter adapter) {
  struct Kept {
    const emu::Machine fresh;
    emu::Machine used;
    explicit Kept(emu::Adapter a) : fresh(a), used(a) {}
  };
  static std::unique_ptr<Kept> machines[4];
  static const bool copied = (CopyBuiltData({"R-IDOZI.dat", "ssorvan.dat"}), true);
  (void)copied;
  std::unique_ptr<Kept>& k = machines[static_cast<int>(adapter)];
  if (!k) k = std::make_unique<Kept>(adapter);
  // Copied into the memory it already has: a new machine's video memory
  // would be fresh pages for the kernel to fault in, input after input.
  k->used = k->fresh;
  emu::Machine* m = &k->used;
  sv::SetMachine(m);
  sv::ResetRunState(sv::kDefaultFreeMemory, sv::CodeTable::Keep);
  int driver = 0, mode = 0;
  sv::detectgraph(&driver, &mode);
  sv::initgraph(&driver, &mode, "bgi");
  sv::graph_driver.Init(emu::AdapterCode(adapter));
  sv::graph_screen.Init(sv::graph_driver.graph_driver);
  sv::ConstructHanzi();
  return *m;
}

// Ends the system's run when its keys are used up, also in a loop that only
// polls for a key, as a headless run does at the end of its script.
class KeysRunOut : public emu::MachineHost {
 public:
  explicit KeysRunOut(emu::Machine& m) : m_(m) { m_.set_host(this); }
  ~KeysRunOut() override { m_.set_host(nullptr); }
  KeysRunOut(const KeysRunOut&) = delete;
  KeysRunOut& operator=(const KeysRunOut&) = delete;
  void PollKeys() override {
    if (!m_.KeyWaiting()) throw sv::KeysExhausted{};
  }

 private:
  emu::Machine& m_;
};

inline constexpr emu::KeyStroke kEsc{27, emu::scan::kEsc};
inline constexpr emu::KeyStroke kEnter{13, emu::scan::kEnter};
inline constexpr emu::KeyStroke kBackspace{8, emu::scan::kBackspace};
inline constexpr emu::KeyStroke kUp{0, emu::scan::kUp};
inline constexpr emu::KeyStroke kDown{0, emu::scan::kDown};
inline constexpr emu::KeyStroke kPgUp{0, emu::scan::kPgUp};
inline constexpr emu::KeyStroke kPgDn{0, emu::scan::kPgDn};
inline constexpr emu::KeyStroke kF1{0, emu::scan::kF1};

// A key of character code `b`, as the composer hands a chosen byte on.
inline emu::KeyStroke Byte(uint8_t b) { return emu::KeyStroke{b, 0}; }

inline emu::Adapter AdapterOf(uint8_t b) { return svtest::AllAdapters()[b % 4]; }

}  // namespace svfuzz
