// The screen's text, as the headless host prints it for {dump}.
#pragma once

#include <string>

namespace frontend {

// The text on the system's screen (shell/host.h): "--- screen W H PROFILE ---\n",
// then one "Y X TEXT\n" line per run of text (Y the pixel row of the glyph
// cells' top, X the text column from 1, TEXT in UTF-8), then "--- end ---\n".
// Lines are ordered by Y, then X. Without a loaded font only the frame lines
// are written.
std::string DumpScreen();

}  // namespace frontend
