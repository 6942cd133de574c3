// Text for a terminal. A learner's name may hold any byte, and a control
// byte written to a terminal is a command to it (ESC starts a sequence that
// can retitle, recolour or rewrite the screen), so such bytes are shown in
// caret notation, as `cat -v` shows them: ESC is ^[, DEL is ^?.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// `keep_line_ends`: newline, carriage return and tab pass as they are (the
// system's own messages); a name keeps none of them.
inline std::string TerminalText(std::string_view text, bool keep_line_ends = false) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const unsigned char b = static_cast<unsigned char>(ch);
    const bool line_end = b == '\n' || b == '\r' || b == '\t';
    if ((b < 0x20 && !(keep_line_ends && line_end)) || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b ^ 0x40);
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace sv
