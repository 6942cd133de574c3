// The system's standard output, echoed to the host's: GB2312 turned into UTF-8
// so a terminal shows it.
#pragma once

#include <string>

namespace frontend {

// GB2312 bytes (ASCII included) as UTF-8; a byte that does not convert is
// passed on as it is. BEL is dropped: the front end sounds it.
std::string Gb2312ToUtf8(const std::string& bytes);

// Writes the converted text to standard output and flushes it.
void EchoConsole(const std::string& bytes);

}  // namespace frontend
