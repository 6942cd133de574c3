#pragma once

namespace sv {

enum KeyCode {
  KEY_BACKSPACE = 8,
  KEY_ENTER = 13,
  KEY_ESC = 27,
  KEY_F1 = 315,
  KEY_HOME = 327,
  KEY_UP = 328,
  KEY_PGUP = 329,
  KEY_LEFT = 331,
  KEY_RIGHT = 333,
  KEY_END = 335,
  KEY_DOWN = 336,
  KEY_PGDN = 337,
};

// Waits for a key: its character code, or 256 + the scan code of an extended key.
int GetKey();

}  // namespace sv
