#include "frontend/sdl/keymap.h"

#include "machine/scan_codes.h"

namespace frontend {
namespace {

namespace scan = emu::scan;

struct KeyRow {
  SDL_Scancode sdl;
  uint8_t scan;   // PC set-1 scan code
  char normal;    // character without shift; 0 for an extended key
  char shifted;   // character with shift
};

// A key of the PC's typing block, named by the character it gives unshifted;
// its scan code and shifted character come from the PC's table.
constexpr KeyRow Typing(SDL_Scancode sdl, char normal) {
  const emu::TypingKey* k = emu::TypingKeyFor(normal);
  return {sdl, k->scan, k->normal, k->shifted};
}

// Keys that give a character.
constexpr KeyRow kCharKeys[] = {
    Typing(SDL_SCANCODE_ESCAPE, 27),
    Typing(SDL_SCANCODE_1, '1'),
    Typing(SDL_SCANCODE_2, '2'),
    Typing(SDL_SCANCODE_3, '3'),
    Typing(SDL_SCANCODE_4, '4'),
    Typing(SDL_SCANCODE_5, '5'),
    Typing(SDL_SCANCODE_6, '6'),
    Typing(SDL_SCANCODE_7, '7'),
    Typing(SDL_SCANCODE_8, '8'),
    Typing(SDL_SCANCODE_9, '9'),
    Typing(SDL_SCANCODE_0, '0'),
    Typing(SDL_SCANCODE_MINUS, '-'),
    Typing(SDL_SCANCODE_EQUALS, '='),
    Typing(SDL_SCANCODE_BACKSPACE, 8),
    Typing(SDL_SCANCODE_TAB, 9),
    Typing(SDL_SCANCODE_Q, 'q'),
    Typing(SDL_SCANCODE_W, 'w'),
    Typing(SDL_SCANCODE_E, 'e'),
    Typing(SDL_SCANCODE_R, 'r'),
    Typing(SDL_SCANCODE_T, 't'),
    Typing(SDL_SCANCODE_Y, 'y'),
    Typing(SDL_SCANCODE_U, 'u'),
    Typing(SDL_SCANCODE_I, 'i'),
    Typing(SDL_SCANCODE_O, 'o'),
    Typing(SDL_SCANCODE_P, 'p'),
    Typing(SDL_SCANCODE_LEFTBRACKET, '['),
    Typing(SDL_SCANCODE_RIGHTBRACKET, ']'),
    Typing(SDL_SCANCODE_RETURN, 13),
    Typing(SDL_SCANCODE_A, 'a'),
    Typing(SDL_SCANCODE_S, 's'),
    Typing(SDL_SCANCODE_D, 'd'),
    Typing(SDL_SCANCODE_F, 'f'),
    Typing(SDL_SCANCODE_G, 'g'),
    Typing(SDL_SCANCODE_H, 'h'),
    Typing(SDL_SCANCODE_J, 'j'),
    Typing(SDL_SCANCODE_K, 'k'),
    Typing(SDL_SCANCODE_L, 'l'),
    Typing(SDL_SCANCODE_SEMICOLON, ';'),
    Typing(SDL_SCANCODE_APOSTROPHE, '\''),
    Typing(SDL_SCANCODE_GRAVE, '`'),
    Typing(SDL_SCANCODE_BACKSLASH, '\\'),
    Typing(SDL_SCANCODE_Z, 'z'),
    Typing(SDL_SCANCODE_X, 'x'),
    Typing(SDL_SCANCODE_C, 'c'),
    Typing(SDL_SCANCODE_V, 'v'),
    Typing(SDL_SCANCODE_B, 'b'),
    Typing(SDL_SCANCODE_N, 'n'),
    Typing(SDL_SCANCODE_M, 'm'),
    Typing(SDL_SCANCODE_COMMA, ','),
    Typing(SDL_SCANCODE_PERIOD, '.'),
    Typing(SDL_SCANCODE_SLASH, '/'),
    Typing(SDL_SCANCODE_SPACE, ' '),
    {SDL_SCANCODE_KP_MULTIPLY, scan::kKeypadStar, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, scan::kKeypadMinus, '-', '-'},
    {SDL_SCANCODE_KP_PLUS, scan::kKeypadPlus, '+', '+'},
    {SDL_SCANCODE_KP_ENTER, scan::kEnter, 13, 13},
    {SDL_SCANCODE_KP_DIVIDE, scan::kSlash, '/', '/'},
};

// Keys that give no character: ascii 0 and the scan code.
constexpr KeyRow kExtendedKeys[] = {
    {SDL_SCANCODE_F1, scan::kF1, 0, 0},       {SDL_SCANCODE_F2, scan::kF2, 0, 0},
    {SDL_SCANCODE_F3, scan::kF3, 0, 0},       {SDL_SCANCODE_F4, scan::kF4, 0, 0},
    {SDL_SCANCODE_F5, scan::kF5, 0, 0},       {SDL_SCANCODE_F6, scan::kF6, 0, 0},
    {SDL_SCANCODE_F7, scan::kF7, 0, 0},       {SDL_SCANCODE_F8, scan::kF8, 0, 0},
    {SDL_SCANCODE_F9, scan::kF9, 0, 0},       {SDL_SCANCODE_F10, scan::kF10, 0, 0},
    {SDL_SCANCODE_F12, scan::kF12, 0, 0},
    {SDL_SCANCODE_HOME, scan::kHome, 0, 0},   {SDL_SCANCODE_UP, scan::kUp, 0, 0},
    {SDL_SCANCODE_PAGEUP, scan::kPgUp, 0, 0}, {SDL_SCANCODE_LEFT, scan::kLeft, 0, 0},
    {SDL_SCANCODE_RIGHT, scan::kRight, 0, 0}, {SDL_SCANCODE_END, scan::kEnd, 0, 0},
    {SDL_SCANCODE_DOWN, scan::kDown, 0, 0},   {SDL_SCANCODE_PAGEDOWN, scan::kPgDn, 0, 0},
    {SDL_SCANCODE_INSERT, scan::kInsert, 0, 0}, {SDL_SCANCODE_DELETE, scan::kDelete, 0, 0},
};

// The numeric keypad: digits with Num Lock, else the keys printed under them.
struct KeypadRow {
  SDL_Scancode sdl;
  uint8_t scan;
  char digit;
};
constexpr KeypadRow kKeypad[] = {
    {SDL_SCANCODE_KP_7, scan::kHome, '7'},  {SDL_SCANCODE_KP_8, scan::kUp, '8'},
    {SDL_SCANCODE_KP_9, scan::kPgUp, '9'},  {SDL_SCANCODE_KP_4, scan::kLeft, '4'},
    {SDL_SCANCODE_KP_5, scan::kKeypadCentre, '5'}, {SDL_SCANCODE_KP_6, scan::kRight, '6'},
    {SDL_SCANCODE_KP_1, scan::kEnd, '1'},   {SDL_SCANCODE_KP_2, scan::kDown, '2'},
    {SDL_SCANCODE_KP_3, scan::kPgDn, '3'},  {SDL_SCANCODE_KP_0, scan::kInsert, '0'},
    {SDL_SCANCODE_KP_PERIOD, scan::kDelete, '.'},
};

emu::KeyStroke Stroke(uint8_t ascii, uint8_t scan) {
  emu::KeyStroke k;
  k.ascii = ascii;
  k.scan = scan;
  return k;
}

}  // namespace

std::optional<emu::KeyStroke> MapKey(SDL_Scancode scancode, Uint16 mod) {
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool caps = (mod & KMOD_CAPS) != 0;
  const bool num = (mod & KMOD_NUM) != 0;

  for (const KeyRow& row : kExtendedKeys)
    if (row.sdl == scancode) return Stroke(0, row.scan);

  for (const KeypadRow& row : kKeypad) {
    if (row.sdl != scancode) continue;
    if (num != shift && !ctrl && !alt) return Stroke(static_cast<uint8_t>(row.digit), row.scan);
    if (row.scan == scan::kKeypadCentre) return std::nullopt;  // keypad 5 without Num Lock
    return Stroke(0, row.scan);
  }

  for (const KeyRow& row : kCharKeys) {
    if (row.sdl != scancode) continue;
    const bool letter = row.normal >= 'a' && row.normal <= 'z';
    if (alt) {
      // Alt with a typing key gives no character, only the key's scan code.
      if (row.normal == 27 || row.normal == 13 || row.normal == 8) return std::nullopt;
      return Stroke(0, row.scan);
    }
    if (ctrl) {
      if (letter) return Stroke(static_cast<uint8_t>(row.normal - 'a' + 1), row.scan);
      if (row.scan == scan::kTwo) return Stroke(0, scan::kTwo);  // Ctrl+2: the NUL key
      switch (row.normal) {
        case '[': return Stroke(27, row.scan);
        case '\\': return Stroke(28, row.scan);
        case ']': return Stroke(29, row.scan);
        case '6': return Stroke(30, row.scan);
        case '-': return Stroke(31, row.scan);
        case 13: return Stroke(10, row.scan);
        case 8: return Stroke(127, row.scan);
        case 27: return Stroke(27, row.scan);
        case ' ': return Stroke(' ', row.scan);
        default: return std::nullopt;
      }
    }
    if (row.normal == 9 && shift) return Stroke(0, scan::kTab);  // back-tab
    bool upper = letter ? (shift != caps) : shift;
    return Stroke(static_cast<uint8_t>(upper ? row.shifted : row.normal), row.scan);
  }
  return std::nullopt;
}

bool IsFullscreenToggle(SDL_Scancode scancode, Uint16 mod) {
  if (scancode == SDL_SCANCODE_F11) return true;
  return (mod & KMOD_ALT) &&
         (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER);
}

}  // namespace frontend
