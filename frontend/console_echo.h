// The system's standard output, echoed to the host's: GB2312 turned into UTF-8
// so a terminal shows it.
#pragma once

#include <string>

namespace frontend {

// Writes the bytes as UTF-8 to standard output and flushes it: the system's
// one conversion (sv::GbToUtf8, whose U+FFFD stands for a byte that is no
// character). BEL is dropped: the front end sounds it; other control bytes
// but line ends and tabs are shown, not obeyed (sv::TerminalText).
void EchoConsole(const std::string& bytes);

}  // namespace frontend
