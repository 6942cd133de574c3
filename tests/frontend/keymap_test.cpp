/*
 * Checks the mapping from host keys to PC keystrokes along two routes: SDL scancodes with SDL
 * modifier bits, and browser key names that UsageOfCode converts first. Both end in MapKey, whose
 * optional result is empty for a key that gives nothing. Only the SDL route depends on the build
 * condition; the browser test is compiled either way. The tests share one suite name, so their own
 * names must differ.
 */
#if SORVAN_WITH_SDL
#include "frontend/sdl/keymap.h"

#include <gtest/gtest.h>

namespace {

// The expected codes are ints rather than bytes, so that -1 lies outside every real code.
struct Case {
  SDL_Scancode key;
  Uint16 mod;
  int ascii, scan;  // -1: the key gives nothing
};

TEST(KeyMap, GivenHostKeysWhenMappedThenPcKeyStrokes) {
  // Caps Lock affects letters only and cancels out with Shift: A with both gives 'a', while 1 with
  // Caps Lock stays '1'. Ctrl+C gives the control code 3 but keeps the scan code 0x2E of its key.
  // Keypad 8 has scan code 0x48 either way, and Num Lock decides whether it comes with '8' or 0.
  const Case cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 'a', 0x1E},
      {SDL_SCANCODE_A, KMOD_LSHIFT, 'A', 0x1E},
      {SDL_SCANCODE_A, KMOD_CAPS, 'A', 0x1E},
      {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 'a', 0x1E},
      {SDL_SCANCODE_1, KMOD_CAPS, '1', 0x02},
      {SDL_SCANCODE_1, KMOD_LSHIFT, '!', 0x02},
      {SDL_SCANCODE_SEMICOLON, KMOD_NONE, ';', 0x27},
      {SDL_SCANCODE_SLASH, KMOD_SHIFT, '?', 0x35},
      {SDL_SCANCODE_RETURN, KMOD_NONE, 13, 0x1C},
      {SDL_SCANCODE_KP_ENTER, KMOD_NONE, 13, 0x1C},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 27, 0x01},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, 8, 0x0E},
      {SDL_SCANCODE_TAB, KMOD_NONE, 9, 0x0F},
      {SDL_SCANCODE_SPACE, KMOD_NONE, ' ', 0x39},
      {SDL_SCANCODE_UP, KMOD_NONE, 0, 0x48},
      {SDL_SCANCODE_DOWN, KMOD_NONE, 0, 0x50},
      {SDL_SCANCODE_LEFT, KMOD_NONE, 0, 0x4B},
      {SDL_SCANCODE_RIGHT, KMOD_SHIFT, 0, 0x4D},
      {SDL_SCANCODE_PAGEUP, KMOD_NONE, 0, 0x49},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0, 0x51},
      {SDL_SCANCODE_HOME, KMOD_NONE, 0, 0x47},
      {SDL_SCANCODE_END, KMOD_NONE, 0, 0x4F},
      {SDL_SCANCODE_INSERT, KMOD_NONE, 0, 0x52},
      {SDL_SCANCODE_DELETE, KMOD_NONE, 0, 0x53},
      {SDL_SCANCODE_F1, KMOD_NONE, 0, 0x3B},
      {SDL_SCANCODE_F10, KMOD_NONE, 0, 0x44},
      {SDL_SCANCODE_2, KMOD_LCTRL, 0, 0x03},
      {SDL_SCANCODE_C, KMOD_RCTRL, 3, 0x2E},
      {SDL_SCANCODE_X, KMOD_LALT, 0, 0x2D},
      {SDL_SCANCODE_KP_8, KMOD_NUM, '8', 0x48},
      {SDL_SCANCODE_KP_8, KMOD_NONE, 0, 0x48},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, -1, -1},
      {SDL_SCANCODE_CAPSLOCK, KMOD_NONE, -1, -1},
      {SDL_SCANCODE_F11, KMOD_NONE, -1, -1},
  };
  for (const Case& c : cases) {
    const std::optional<emu::KeyStroke> k = frontend::MapKey(c.key, c.mod);
    if (c.ascii < 0) {
      EXPECT_FALSE(k) << SDL_GetScancodeName(c.key);
      continue;
    }
    // ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(k) << SDL_GetScancodeName(c.key);
    EXPECT_EQ(k->ascii, c.ascii) << SDL_GetScancodeName(c.key) << " mod " << c.mod;
    EXPECT_EQ(k->scan, c.scan) << SDL_GetScancodeName(c.key) << " mod " << c.mod;
  }
}

// The two functions have to agree: a combination that toggles fullscreen must give no keystroke,
// or Alt+Enter would also reach the system as Enter. For F11 the table above checks this.
TEST(KeyMap, GivenAltEnterOrF11ThenFullscreenToggleNotAKey) {
  EXPECT_TRUE(frontend::IsFullscreenToggle(SDL_SCANCODE_F11, KMOD_NONE));
  EXPECT_TRUE(frontend::IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_LALT));
  EXPECT_FALSE(frontend::IsFullscreenToggle(SDL_SCANCODE_RETURN, KMOD_NONE));
  EXPECT_FALSE(frontend::MapKey(SDL_SCANCODE_RETURN, KMOD_LALT));
}

}  // namespace
#endif

// The browser names keys as KeyboardEvent.code does; they reach the same
// table as the window's scan codes.
#include "frontend/keymap.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyMap, GivenBrowserKeyNamesWhenMappedThenThePcKeyStrokesOfTheTable) {
  struct CodeCase {
    const char* code;
    frontend::KeyModifiers mods;
    int ascii, scan;  // -1: the key gives nothing
  };
  // Each initializer sets one modifier and leaves the others at their defaults, so a row tests a
  // single modifier.
  const frontend::KeyModifiers none, shift{.shift = true}, caps{.caps_lock = true},
      ctrl{.ctrl = true}, num{.num_lock = true};
  const CodeCase cases[] = {
      {"KeyA", none, 'a', 0x1E},        {"KeyA", shift, 'A', 0x1E},
      {"KeyA", caps, 'A', 0x1E},        {"Digit1", shift, '!', 0x02},
      {"Semicolon", none, ';', 0x27},   {"Quote", shift, '"', 0x28},
      {"Backslash", none, '\\', 0x2B},  {"Enter", none, 13, 0x1C},
      {"NumpadEnter", none, 13, 0x1C},  {"Escape", none, 27, 0x01},
      {"Space", none, ' ', 0x39},       {"ArrowUp", none, 0, 0x48},
      {"PageDown", none, 0, 0x51},      {"F1", none, 0, 0x3B},
      {"Digit2", ctrl, 0, 0x03},        {"Numpad8", num, '8', 0x48},
      {"Numpad8", none, 0, 0x48},       {"F11", none, -1, -1},
      {"ShiftLeft", shift, -1, -1},     {"CapsLock", none, -1, -1},
      {"IntlYen", none, -1, -1},
  };
  for (const CodeCase& c : cases) {
    // The result of UsageOfCode goes straight into MapKey without a check, so a name that gives no
    // key, such as "IntlYen", has to come out of the pair as an empty optional.
    const std::optional<emu::KeyStroke> k = frontend::MapKey(frontend::UsageOfCode(c.code), c.mods);
    if (c.ascii < 0) {
      EXPECT_FALSE(k) << c.code;
      continue;
    }
    ASSERT_TRUE(k) << c.code;
    EXPECT_EQ(k->ascii, c.ascii) << c.code;
    EXPECT_EQ(k->scan, c.scan) << c.code;
  }
}

}  // namespace
