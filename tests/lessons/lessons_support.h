// Shared set-up of the reader and drill tests: a scratch working directory
// with the built font, an emulated machine, keys handed over in groups as the
// system asks for them, and the screen's text read back row by row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/screen.h"
#include "frontend/headless/key_script_format.h"
#include "hanzi/hanzi.h"
#include "machine/machine.h"
#include "platform/platform.h"
#include "tests/support/test_machine.h"
#include "ui/sound.h"
#include "users/user.h"

namespace svtest {

// UTF-8 text of a u8 literal (plain literals are GB2312 in these sources).
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Hands the system one group of keys each time it waits for a key (and, when
// `feed_on_poll`, each time it asks whether a key waits and none does). A
// group is a key script, then raw bytes as keys: the composer passes bytes of
// 0x80 and above through unchanged, as if a candidate had been chosen. The
// script's {wait MS} advance the clock and its {dump} records the screen at
// the moment the system asked. Every group first advances the clock by
// `ms_per_group`, like a learner at a steady pace. When the groups run out,
// `next` (if set) is asked for one more; an empty group ends the keys.
struct KeyGroup {
  std::string script;
  std::string bytes;
  bool empty() const { return script.empty() && bytes.empty(); }
};

class KeyGroups : public pcm::MachineHost {
 public:
  explicit KeyGroups(TestMachine& tm) : tm_(tm) { tm_.m().set_host(this); }
  ~KeyGroups() override { tm_.m().set_host(nullptr); }

  void Add(const std::string& script) { groups_.push_back({script, ""}); }
  void AddBytes(const std::string& bytes) { groups_.push_back({"", bytes}); }
  void WaitForKey() override { Feed(); }
  void PollKeys() override {
    if (feed_on_poll) Feed();
  }
  size_t left() const { return groups_.size(); }

  bool feed_on_poll = true;
  unsigned ms_per_group = 0;
  std::function<KeyGroup()> next;
  std::vector<std::string> dumps;

 private:
  void Feed() {
    if (tm_.m().KeyWaiting()) return;
    if (groups_.empty() && next) {
      KeyGroup g = next();
      if (!g.empty()) groups_.push_back(g);
    }
    if (groups_.empty()) return;
    KeyGroup g = groups_.front();
    groups_.pop_front();
    std::vector<frontend::ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(frontend::ParseKeyScript(g.script, &events, &error)) << error;
    tm_.m().AdvanceMs(ms_per_group);
    for (const frontend::ScriptEvent& e : events) {
      switch (e.kind) {
        case frontend::ScriptEvent::Kind::Key: tm_.m().PushKey(e.key); break;
        case frontend::ScriptEvent::Kind::Wait: tm_.m().AdvanceMs(e.wait_ms); break;
        case frontend::ScriptEvent::Kind::Dump: dumps.push_back(tm_.Dump()); break;
        default: break;
      }
    }
    for (unsigned char b : g.bytes) tm_.m().PushKey(pcm::KeyStroke{b, 0});
  }

  TestMachine& tm_;
  std::deque<KeyGroup> groups_;
};

// The text of one pixel row of a screen dump from text column `from` on,
// each run placed at its column (a non-ASCII character takes two), trailing
// blanks removed.
inline std::string DumpRow(const std::string& dump, int y, int from = 1) {
  std::istringstream in(dump);
  std::string line, row;
  size_t width = 0;
  while (std::getline(in, line)) {
    int ly = 0, lx = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d %d %n", &ly, &lx, &used) < 2 || ly != y) continue;
    std::string text = line.substr(used);
    if (width + 1 < static_cast<size_t>(lx)) {
      row.append(lx - 1 - width, ' ');
      width = lx - 1;
    }
    for (size_t i = 0; i < text.size();) {
      unsigned char c = text[i];
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      width += c < 0x80 ? 1 : 2;
      i += n;
    }
    row += text;
  }
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row.substr(std::min(row.size(), static_cast<size_t>(from - 1)));
}

// Whether some row of a screen dump holds `text`.
inline bool DumpHas(const std::string& dump, const std::string& text) {
  std::istringstream in(dump);
  std::string line;
  std::set<int> rows;
  while (std::getline(in, line)) {
    int y = 0, x = 0;
    if (std::sscanf(line.c_str(), "%d %d", &y, &x) == 2) rows.insert(y);
  }
  for (int y : rows) {
    if (DumpRow(dump, y).find(text) != std::string::npos) return true;
  }
  return false;
}

// Pixel row of text row r (from 1) on the current profile.
inline int CellY(int r) { return (r - 1) * 18 + sv::graph_screen.CharTop; }

// A working directory holding the built font, a machine of `adapter` and the
// font loaded.
class LessonsEnv {
 public:
  explicit LessonsEnv(pcm::Adapter adapter) : tm(adapter) {
    std::error_code ec;
    std::filesystem::copy_file(BuiltData("R-IDOZI.dat"), dir.File("R-IDOZI.dat"), ec);
    sv::ConstructHanzi();
  }
  ~LessonsEnv() {
    if (sv::HanziConstructed()) sv::DestroyHanzi();
  }
  TempDir dir;
  TestMachine tm;
};

}  // namespace svtest
