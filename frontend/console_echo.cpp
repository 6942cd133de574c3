/*
 * Turns console bytes into terminal text and writes it out at once, removing BEL first so
 * TerminalText cannot show it.
 */
#include "frontend/console_echo.h"

#include <cstdio>

#include "shell/host.h"

namespace frontend {

void EchoConsole(const std::string& bytes) {
  std::string gb = bytes;
  std::erase(gb, '\a');
  const std::string text = sv::TerminalText(sv::GbToUtf8(gb), true);
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace frontend
