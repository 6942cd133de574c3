/*
 * Turns script text into a list of events in one pass from left to right. Each turn of the loop
 * takes one line end, plain character, doubled brace or braced token; line ends add nothing and
 * the others add one event each. A braced token is looked up among the named keys first and read
 * as a command only if no name matches. Events gather in a local list and reach the caller's list
 * once the whole text has parsed, while the line number and line start are kept to place errors.
 */
#include "frontend/headless/key_script_format.h"

#include <cctype>
#include <cstring>

#include "machine/scan_codes.h"

namespace frontend {

namespace {

struct NamedKey {
  const char* name;
  uint8_t ascii;
  uint8_t scan;
};
// Searched in order before the commands are tried, so a row spelled like a command would hide it.
const NamedKey kNamed[] = {
    {"Esc", 27, emu::scan::kEsc},     {"Enter", 13, emu::scan::kEnter},
    {"Backspace", 8, emu::scan::kBackspace}, {"Tab", 9, emu::scan::kTab},
    {"Space", 32, emu::scan::kSpace}, {"Up", 0, emu::scan::kUp},
    {"Down", 0, emu::scan::kDown},    {"Left", 0, emu::scan::kLeft},
    {"Right", 0, emu::scan::kRight},  {"PgUp", 0, emu::scan::kPgUp},
    {"PgDn", 0, emu::scan::kPgDn},    {"Home", 0, emu::scan::kHome},
    {"End", 0, emu::scan::kEnd},      {"F1", 0, emu::scan::kF1},
    {"Ctrl+2", 0, emu::scan::kTwo},
};

// Equal lengths are checked first, so the loop can index both strings and "Ent" does not match
// "Enter". The casts matter because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

// `out` is written only on success. Where char is signed, a byte such as 0xE4 is negative and is
// refused by the first comparison; where it is unsigned, by the second.
bool KeyForChar(char c, emu::KeyStroke* out) {
  if (c < 0x20 || c > 0x7E) return false;
  const emu::TypingKey* key = emu::TypingKeyFor(c);
  if (!key) return false;
  *out = emu::KeyStroke{static_cast<uint8_t>(c), key->scan};
  return true;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>* out, std::string* error,
                    int first_line, int first_column, size_t* error_at) {
  std::vector<ScriptEvent> events;
  int line = first_line;
  // Where the current line starts, as an index into text: before its start
  // when text begins inside a line.
  long line_start = 1 - first_column;
  // Returns false so that a caller can report and leave in one statement. Columns count from 1:
  // with first_column 5, line_start is -4, so a fault at index 2 is reported as column 2 + 4 + 1 =
  // 7.
  auto fail = [&](size_t at, const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ", column " +
                        std::to_string(static_cast<long>(at) - line_start + 1) + ": " + what;
    if (error_at) *error_at = static_cast<size_t>(at);
    return false;
  };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++i;
      ++line;
      line_start = static_cast<long>(i);
      continue;
    }
    // Skipped so that a script with CRLF line ends parses like one with plain newlines.
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c >= 0x80) return fail(i, "only ASCII can be typed as keys (type Chinese by its code)");
    if (c < 0x20 || c == 0x7F) return fail(i, "control character in the script");
    if (c != '{') {
      ScriptEvent e;
      KeyForChar(static_cast<char>(c), &e.key);
      events.push_back(e);
      ++i;
      continue;
    }
    // Tested before the search for '}', which would otherwise take the second brace as part of a
    // token. "{{Esc}" therefore types the five characters {Esc}.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ScriptEvent e;
      KeyForChar('{', &e.key);
      events.push_back(e);
      i += 2;
      continue;
    }
    // The search stops at a newline too, so a token cannot run over a line end and a forgotten '}'
    // is reported at its own '{'.
    const size_t close = text.find_first_of("}\n", i + 1);
    if (close == std::string::npos || text[close] != '}') return fail(i, "'{' without its '}'");
    const std::string token = text.substr(i + 1, close - i - 1);
    ScriptEvent e;
    bool known = false;
    for (const NamedKey& k : kNamed) {
      if (EqualNoCase(token, k.name)) {
        e.key = emu::KeyStroke{k.ascii, k.scan};
        known = true;
        break;
      }
    }
    if (!known) {
      // Splits at the first space only: "wait 500" gives "wait" and "500", while a second space
      // stays in the argument and is refused by the checks below.
      const size_t space = token.find(' ');
      const std::string word = token.substr(0, space);
      const std::string arg = space == std::string::npos ? "" : token.substr(space + 1);
      if (EqualNoCase(word, "dump") && space == std::string::npos) {
        e.kind = ScriptEvent::Kind::Dump;
      } else if (EqualNoCase(word, "wait") && space != std::string::npos) {
        // Eight digits at most keep stoul from throwing and the value within uint32_t.
        if (arg.empty() || arg.size() > 8 ||
            arg.find_first_not_of("0123456789") != std::string::npos)
          return fail(i, "{wait MS} needs a number of milliseconds up to 99999999");
        e.kind = ScriptEvent::Kind::Wait;
        e.wait_ms = static_cast<uint32_t>(std::stoul(arg));
      } else if (EqualNoCase(word, "shot") && space != std::string::npos) {
        // With no slash and no leading dot, the name is a single path component and never "." or
        // "..".
        if (arg.empty() || arg[0] == '.' ||
            arg.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.") !=
                std::string::npos)
          return fail(i, "{shot NAME} needs a name of letters, digits, '-', '_' and '.'");
        e.kind = ScriptEvent::Kind::Shot;
        e.name = arg;
      } else {
        return fail(i, "unknown key {" + token + "}");
      }
    }
    events.push_back(e);
    i = close + 1;
  }
  out->insert(out->end(), events.begin(), events.end());
  return true;
}

}  // namespace frontend
