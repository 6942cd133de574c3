// The window's key presses through the hosts' one key table
// (frontend/keymap.h): SDL's scan codes are the USB HID usages it is keyed by.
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
