// The start-up sequence around the system's main: construct hanzi, run main,
// destroy hanzi, also when the system ends through exit().
#pragma once

namespace sv {

// The system's own main (shell/testmain.cpp).
int SystemMain();
// Splash screen and seeding (shell/face.cpp, shell/testmain.cpp).
void face();

struct Face_locate {
  unsigned x0, y0, wi, hi, color1, color2;
};
extern const Face_locate face_locate[4];
extern const char* const face_text[6];

// Runs the whole system on the current machine and returns its exit status
// (main's result, or the status given to exit()). KeysExhausted propagates to
// the caller, after hanzi has been destroyed.
int RunSystem();

}  // namespace sv
