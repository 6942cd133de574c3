/*
 * Repacks SDL's modifier bits for the shared key table; the window's event handler tests for the
 * full-screen toggle first, so those presses never reach the machine.
 */
#include "frontend/sdl/keymap.h"

#include "frontend/keymap.h"

namespace frontend {

static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_F11 == kUsageF11 &&
                  SDL_SCANCODE_KP_PERIOD == 0x63,
              "SDL's scan codes are the USB HID usages the key table is keyed by");

std::optional<emu::KeyStroke> MapKey(SDL_Scancode scancode, Uint16 mod) {
  KeyModifiers m;
  // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each join a left and a right bit, so either key counts.
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.caps_lock = (mod & KMOD_CAPS) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  return MapKey(static_cast<int>(scancode), m);
}

bool IsFullscreenToggle(SDL_Scancode scancode, Uint16 mod) {
  // F11 toggles whatever modifiers are held; Enter needs Alt.
  if (scancode == SDL_SCANCODE_F11) return true;
  return (mod & KMOD_ALT) &&
         (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace frontend
