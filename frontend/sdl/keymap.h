// Host key presses as the PC keyboard BIOS would store them: the character
// code (0 for an extended key) and the set-1 scan code. The physical key
// decides, laid out as the US keyboard of a PC; text input is not used, so a
// desktop input method cannot swallow keys.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <optional>

#include "machine/machine.h"

namespace frontend {

// The key stroke of pressing `scancode` with modifiers `mod` (KMOD_* bits),
// or nothing for keys the PC does not see (modifiers alone, unmapped keys).
std::optional<emu::KeyStroke> MapKey(SDL_Scancode scancode, Uint16 mod);

// Alt+Enter and F11 switch between window and full screen.
bool IsFullscreenToggle(SDL_Scancode scancode, Uint16 mod);

}  // namespace frontend
