// Keys handed to the system as it asks for them, as a learner types: a host
// that gives one group of keys each time the system waits for a key. A poll
// finds only keys of a group already given, as keys typed ahead.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "tests/support/test_machine.h"

namespace svtest {

// A group: a key script, then keys of raw bytes. The composer passes bytes
// of 0x80 and above through unchanged, as if a candidate had been chosen, so
// a character can be typed as its two GB2312 bytes. The script's {wait MS}
// advance the clock and its {dump} records the screen at the moment the
// system asked.
struct KeyGroup {
  KeyGroup() = default;
  KeyGroup(std::string key_script) : script(std::move(key_script)) {}  // NOLINT: implicit
  static KeyGroup Bytes(const std::string& bytes);

  std::string script;
  std::vector<emu::KeyStroke> keys;
  bool empty() const { return script.empty() && keys.empty(); }
};

class KeyFeed : public emu::MachineHost {
 public:
  // Becomes the machine's host for its lifetime.
  explicit KeyFeed(TestMachine& tm);
  ~KeyFeed() override;
  KeyFeed(const KeyFeed&) = delete;
  KeyFeed& operator=(const KeyFeed&) = delete;

  void Add(const std::string& script) { groups_.push_back(KeyGroup(script)); }
  void AddBytes(const std::string& bytes) { groups_.push_back(KeyGroup::Bytes(bytes)); }
  // Every key of the script, or every byte, a group of its own: one key at
  // each wait, paced by ms_per_group. The script holds keys only.
  void AddEach(const std::string& script);
  void AddEachByte(const std::string& bytes);
  size_t left() const { return groups_.size(); }

  void WaitForKey() override { Feed(); }

  // The clock advances this much before every group, like a learner at a
  // steady pace.
  unsigned ms_per_group = 0;
  // Asked for one more group when they run out; an empty group ends the keys.
  std::function<KeyGroup()> next;
  // The screens {dump} recorded, in order.
  std::vector<std::string> dumps;

 private:
  void Feed();

  TestMachine& tm_;
  std::deque<KeyGroup> groups_;
};

}  // namespace svtest
