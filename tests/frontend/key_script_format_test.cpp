/*
 * Checks how ParseKeyScript turns a whole script into events and how it refuses a bad one. Good
 * scripts go through a helper that also expects the parse to succeed. Bad ones call the parser
 * directly, so that the error text and the untouched event list can be examined.
 */
#include "frontend/headless/key_script_format.h"

#include <gtest/gtest.h>

namespace {

using frontend::ScriptEvent;
using Kind = frontend::ScriptEvent::Kind;

// Uses EXPECT because ASSERT needs a function returning void. After a failure the caller still
// gets the list, so callers assert its size before indexing.
std::vector<ScriptEvent> Parse(const std::string& script) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(frontend::ParseKeyScript(script, &events, &error)) << error;
  return events;
}

TEST(KeyScript, GivenCharactersAndKeyTokensWhenParsedThenKeysCarryPcScanCodes) {
  // A shifted character keeps the scan code of its key: '1' and '!' both carry 0x02. An opening
  // brace has to be doubled, while a closing brace outside a token stands for itself. Keys without
  // a character have ascii 0.
  const struct { const char* script; uint8_t ascii, scan; } cases[] = {
      {"a", 'a', 0x1E},       {"A", 'A', 0x1E},         {"q", 'q', 0x10},
      {"1", '1', 0x02},       {"!", '!', 0x02},         {"0", '0', 0x0B},
      {"/", '/', 0x35},       {"?", '?', 0x35},         {" ", ' ', 0x39},
      {"}", '}', 0x1B},       {"{{", '{', 0x1A},        {"\\", '\\', 0x2B},
      {"{Esc}", 27, 0x01},    {"{Enter}", 13, 0x1C},    {"{Backspace}", 8, 0x0E},
      {"{Tab}", 9, 0x0F},     {"{Space}", ' ', 0x39},   {"{Up}", 0, 72},
      {"{Down}", 0, 80},      {"{Left}", 0, 75},        {"{Right}", 0, 77},
      {"{PgUp}", 0, 73},      {"{PgDn}", 0, 81},        {"{F1}", 0, 59},
      {"{Home}", 0, 71},      {"{End}", 0, 79},         {"{Ctrl+2}", 0, 3},
  };
  for (const auto& c : cases) {
    const auto events = Parse(c.script);
    ASSERT_EQ(events.size(), 1u) << c.script;
    EXPECT_EQ(events[0].kind, Kind::Key) << c.script;
    EXPECT_EQ(events[0].key.ascii, c.ascii) << c.script;
    EXPECT_EQ(events[0].key.scan, c.scan) << c.script;
  }
}

TEST(KeyScript, GivenMixedScriptWhenParsedThenEventsInOrderAndNewlinesIgnored) {
  const auto events = Parse("ab\r\n{wait 1500}{shot menu-1}\n{dump}{{c");
  // Two letters, wait, shot, dump, the doubled brace and 'c' make seven; the line ends add none.
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(events[0].key.ascii, 'a');
  EXPECT_EQ(events[1].key.ascii, 'b');
  EXPECT_EQ(events[2].kind, Kind::Wait);
  EXPECT_EQ(events[2].wait_ms, 1500u);
  EXPECT_EQ(events[3].kind, Kind::Shot);
  EXPECT_EQ(events[3].name, "menu-1");
  EXPECT_EQ(events[4].kind, Kind::Dump);
  EXPECT_EQ(events[5].key.ascii, '{');
  EXPECT_EQ(events[6].key.ascii, 'c');
}

TEST(KeyScript, GivenBadScriptWhenParsedThenErrorNamesThePlaceAndNothingIsAdded) {
  const struct { const char* script; const char* where; } cases[] = {
      {"ab{Foo}", "line 1, column 3: unknown key {Foo}"},
      {"x\n  {Esc", "line 2, column 3"},
      {"{Esc\n}", "line 1, column 1"},
      {"\xE4\xB8\xAD", "line 1, column 1"},  // a Chinese character
      {"{wait}", "line 1, column 1"},
      {"{wait 12a}", "line 1, column 1"},
      {"{shot ../x}", "line 1, column 1"},
      {"{shot}", "line 1, column 1"},
      {"a\tb", "line 1, column 2"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(frontend::ParseKeyScript(c.script, &events, &error)) << c.script;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.script << " -> " << error;
    EXPECT_TRUE(events.empty()) << c.script;
  }
}

}  // namespace
