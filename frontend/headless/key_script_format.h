// Key scripts: the keys a headless run or a test types, as UTF-8 text.
//
//   abc           each printable ASCII character is one key (with its PC scan code)
//   newlines      ignored, so a long script can be wrapped
//   {Esc} {Enter} {Backspace} {Tab} {Space}
//   {Up} {Down} {Left} {Right} {PgUp} {PgDn} {Home} {End} {F1}
//                 extended keys (character 0)
//   {Ctrl+2}      character 0, scan code 3
//   {{            a literal '{'
//   {wait MS}     advance the clock by MS milliseconds
//   {shot NAME}   save a picture of the screen as NAME
//   {dump}        print the screen's text
// Anything else in braces, a control character or a non-ASCII character is an
// error naming its line and column (Chinese is typed through the composer, as
// its code letters).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace frontend {

struct ScriptEvent {
  enum class Kind { Key, Wait, Shot, Dump };
  Kind kind = Kind::Key;
  emu::KeyStroke key;         // Kind::Key
  uint32_t wait_ms = 0;  // Kind::Wait
  std::string name;      // Kind::Shot: letters, digits, '-', '_', '.'
};

// Parses `text` and appends its events to `out`. On an error returns false,
// sets `error` ("line 2, column 5: unknown key {Foo}") and `error_at` (the
// offset of what is wrong, so everything before it parses) and appends
// nothing. `first_line` and `first_column` place the first byte of `text`,
// for scripts read in pieces.
bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>* out, std::string* error,
                    int first_line = 1, int first_column = 1, size_t* error_at = nullptr);

// The key of a printable ASCII character (0x20..0x7E) on a US keyboard; false
// for any other byte.
bool KeyForChar(char c, emu::KeyStroke* out);

}  // namespace frontend
