// Text for a terminal. A learner's name may hold any byte, and a control
// byte written to a terminal is a command to it (ESC starts a sequence that
// can retitle, recolour or rewrite the screen), so such bytes are shown in
// caret notation, as `cat -v` shows them: ESC is ^[, DEL is ^?, and the C1
// controls a UTF-8 terminal may obey (U+0080..U+009F) M-^@..M-^_.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// `keep_line_ends`: newline, carriage return and tab pass as they are (the
// system's own messages); a name keeps none of them.
inline std::string TerminalText(std::string_view text, bool keep_line_ends = false) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const bool line_end = b == '\n' || b == '\r' || b == '\t';
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((b < 0x20 && !(keep_line_ends && line_end)) || b == 0x7F) {
      out += '^';
      out += static_cast<char>(b ^ 0x40);
    } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      out += "M-^";
      out += static_cast<char>((next & 0x7F) ^ 0x40);
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace sv
