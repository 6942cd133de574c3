/*
 * Hands queued groups of keys to the machine, one at each wait for a key, by acting as its host. A
 * group's script is parsed when its turn comes, while AddEach parses at once to split the keys.
 * With the queue empty, next may supply one more group.
 */
#include "tests/support/key_feed.h"

#include <gtest/gtest.h>

#include "frontend/headless/key_script_format.h"

namespace svtest {

namespace {

std::vector<frontend::ScriptEvent> Parse(const std::string& script) {
  std::vector<frontend::ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(frontend::ParseKeyScript(script, &events, &error)) << error;
  return events;
}

}  // namespace

KeyGroup KeyGroup::Bytes(const std::string& bytes) {
  KeyGroup g;
  // Taken as unsigned char, bytes of 0x80 and above stay positive where plain char is signed.
  for (unsigned char b : bytes) g.keys.push_back(emu::KeyStroke{b, 0});
  return g;
}

KeyFeed::KeyFeed(TestMachine& tm) : tm_(tm) { tm_.m().set_host(this); }

KeyFeed::~KeyFeed() { tm_.m().set_host(nullptr); }

void KeyFeed::AddEach(const std::string& script) {
  for (const frontend::ScriptEvent& e : Parse(script)) {
    EXPECT_EQ(e.kind, frontend::ScriptEvent::Kind::Key) << "AddEach takes keys only: " << script;
    // A failed EXPECT does not stop the test, so other events are dropped here.
    if (e.kind != frontend::ScriptEvent::Kind::Key) continue;
    KeyGroup g;
    g.keys.push_back(e.key);
    groups_.push_back(g);
  }
}

void KeyFeed::AddEachByte(const std::string& bytes) {
  for (char b : bytes) AddBytes(std::string(1, b));
}

void KeyFeed::Feed() {
  emu::Machine& m = tm_.m();
  if (m.KeyWaiting()) return;
  if (groups_.empty() && next) {
    KeyGroup g = next();
    if (!g.empty()) groups_.push_back(g);
  }
  if (groups_.empty()) return;
  const KeyGroup g = groups_.front();
  groups_.pop_front();
  m.AdvanceMs(ms_per_group);
  for (const frontend::ScriptEvent& e : Parse(g.script)) {
    switch (e.kind) {
      case frontend::ScriptEvent::Kind::Key: m.PushKey(e.key); break;
      case frontend::ScriptEvent::Kind::Wait: m.AdvanceMs(e.wait_ms); break;
      // Recorded while the system still waits, so keys pushed earlier in the same group have not
      // been acted on yet.
      case frontend::ScriptEvent::Kind::Dump: dumps.push_back(tm_.Dump()); break;
      case frontend::ScriptEvent::Kind::Shot: break;  // pictures are the headless runner's
    }
  }
  for (const emu::KeyStroke& k : g.keys) m.PushKey(k);
}

}  // namespace svtest
