// Host key presses as the PC keyboard BIOS would store them: the character
// code (0 for an extended key) and the set-1 scan code. The physical key
// decides, laid out as the US keyboard of a PC, so a desktop input method
// cannot swallow keys. One table for every host: a key is named by its USB
// HID usage (SDL's scan codes are these numbers) or, in a browser, by the
// name KeyboardEvent.code gives it.
#pragma once

#include <optional>
#include <string_view>

#include "machine/machine.h"

namespace frontend {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The key stroke of pressing the key of HID usage `usage`, or nothing for
// keys the PC does not see (modifiers alone, unmapped keys).
std::optional<emu::KeyStroke> MapKey(int usage, const KeyModifiers& mods);

// The HID usage of the key a browser names `code` ("KeyA", "Numpad7"), 0
// for a key the table does not hold.
int UsageOfCode(std::string_view code);

// F11, which the window keeps for full screen (usage 0x44).
constexpr int kUsageF11 = 0x44;

}  // namespace frontend
