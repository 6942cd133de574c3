// Reads the text on the current machine's screen back from its pixels.
#pragma once

#include <string>

namespace frontend {

// "--- screen W H PROFILE ---\n", then one "Y X TEXT\n" line per run of text
// (Y the pixel row of the glyph cells' top, X the text column from 1, TEXT in
// UTF-8), then "--- end ---\n". Lines are ordered by Y, then X.
//
// Glyphs of the loaded font (hanzi) are matched as whole 8x18 and 16x18 cells
// at byte-aligned positions, in any pair of colours, either way round. A run
// is a row of adjacent glyphs in the same colours; a single blank cell of the
// background colour between two glyphs belongs to the run, wider gaps start a
// new one. Blank cells are not reported on their own. Without a loaded font
// only the frame lines are written.
std::string DumpScreen();

}  // namespace frontend
