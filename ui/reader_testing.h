// What tests read of the tutorial reader's inner state.
#pragma once

namespace sv {

// How many times the reader has drawn its text area in this run: piled-up
// arrow keys are meant to cost a single redraw.
unsigned long ReaderPagesDrawn();

}  // namespace sv
