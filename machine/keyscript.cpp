/*
 * Turns a text script into a list of key strokes and commands. ParseKeyScript walks the text byte
 * by byte: plain characters go through KeyForChar, which works out their scan code from the
 * keyboard rows, while a name in braces is looked up among the named keys first and then tried as
 * a dump, wait or shot command. Events gather in a local list that reaches the caller only when
 * the whole script has parsed, so an error leaves the caller's list as it was.
 */
#include "machine/keyscript.h"

#include <cctype>
#include <cstring>

namespace pcm {

namespace {

// Scan codes of the US keyboard's main block, by the unshifted and the shifted
// character of each key.
struct KeyRow {
  // Both strings run in scan code order, so a character's index plus first_scan is its code: 'D'
  // is at index 2 of the row that starts at 0x1E, giving 0x20.
  const char* plain;
  const char* shifted;
  uint8_t first_scan;
};
const KeyRow kRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};

struct NamedKey {
  const char* name;
  // 0 marks an extended key, which only its scan code identifies.
  uint8_t ascii;
  uint8_t scan;
};
const NamedKey kNamed[] = {
    {"Esc", 27, 0x01},   {"Enter", 13, 0x1C}, {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
    {"Space", 32, 0x39}, {"Up", 0, 72},       {"Down", 0, 80},        {"Left", 0, 75},
    {"Right", 0, 77},    {"PgUp", 0, 73},     {"PgDn", 0, 81},        {"F1", 0, 59},
    {"Ctrl+2", 0, 3},
};

bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

bool KeyForChar(char c, KeyStroke* out) {
  if (c == ' ') {
    *out = KeyStroke{32, 0x39};
    return true;
  }
  for (const KeyRow& row : kRows) {
    for (const char* set : {row.plain, row.shifted}) {
      // strchr also finds the terminating NUL, so a NUL character has to be ruled out separately.
      if (const char* p = std::strchr(set, c); p && c != '\0') {
        *out = KeyStroke{static_cast<uint8_t>(c), static_cast<uint8_t>(row.first_scan + (p - set))};
        return true;
      }
    }
  }
  return false;
}

bool ParseKeyScript(const std::string& text, std::vector<ScriptEvent>* out, std::string* error,
                    int first_line) {
  std::vector<ScriptEvent> events;
  int line = first_line;
  size_t line_start = 0;
  // Captures line and line_start by reference, so the message gives the position reached when it
  // fails; columns count bytes from 1.
  auto fail = [&](size_t at, const std::string& what) {
    if (error) *error = "line " + std::to_string(line) + ", column " +
                        std::to_string(at - line_start + 1) + ": " + what;
    return false;
  };
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Line breaks only advance the line count and type nothing; a press of Enter is written
    // {Enter}.
    if (c == '\n') {
      ++i;
      ++line;
      line_start = i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c >= 0x80) return fail(i, "only ASCII can be typed as keys (type Chinese by its code)");
    if (c < 0x20 || c == 0x7F) return fail(i, "control character in the script");
    if (c != '{') {
      ScriptEvent e;
      // The result needs no check: every character from 0x20 to 0x7E has an entry.
      KeyForChar(static_cast<char>(c), &e.key);
      events.push_back(e);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      ScriptEvent e;
      KeyForChar('{', &e.key);
      events.push_back(e);
      i += 2;
      continue;
    }
    // Stopping at LF as well keeps a '{' from being closed by a '}' on a later line.
    const size_t close = text.find_first_of("}\n", i + 1);
    if (close == std::string::npos || text[close] != '}') return fail(i, "'{' without its '}'");
    const std::string token = text.substr(i + 1, close - i - 1);
    ScriptEvent e;
    bool known = false;
    for (const NamedKey& k : kNamed) {
      if (EqualNoCase(token, k.name)) {
        e.key = KeyStroke{k.ascii, k.scan};
        known = true;
        break;
      }
    }
    if (!known) {
      const size_t space = token.find(' ');
      const std::string word = token.substr(0, space);
      const std::string arg = space == std::string::npos ? "" : token.substr(space + 1);
      if (EqualNoCase(word, "dump") && space == std::string::npos) {
        e.kind = ScriptEvent::Kind::Dump;
      } else if (EqualNoCase(word, "wait") && space != std::string::npos) {
        // The limit of eight digits keeps the value within uint32_t and stoul from throwing.
        if (arg.empty() || arg.size() > 8 ||
            arg.find_first_not_of("0123456789") != std::string::npos)
          return fail(i, "{wait MS} needs a number of milliseconds up to 99999999");
        e.kind = ScriptEvent::Kind::Wait;
        e.wait_ms = static_cast<uint32_t>(std::stoul(arg));
      } else if (EqualNoCase(word, "shot") && space != std::string::npos) {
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

}  // namespace pcm
