/*
 * Reads the screen's text once and formats it as a header with size and profile, one line per run
 * in the order received, and an end line.
 */
#include "frontend/headless/screen_dump.h"

#include "shell/host.h"

namespace frontend {

std::string DumpScreen() {
  const sv::ScreenText screen = sv::ReadScreenText();
  std::string out = "--- screen " + std::to_string(screen.width) + " " + std::to_string(screen.height) +
                    " " + std::to_string(screen.profile) + " ---\n";
  for (const sv::ScreenText::Run& run : screen.runs)
    out += std::to_string(run.y) + " " + std::to_string(run.column) + " " + run.text + "\n";
  return out + "--- end ---\n";
}

}  // namespace frontend
