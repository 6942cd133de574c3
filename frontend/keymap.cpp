/*
 * Turns a physical key and its modifiers into a character and scan code, using three tables:
 * character keys, extended keys and the numeric keypad. MapKey finds the row by usage. An extended
 * row answers at once, a keypad row weighs Num Lock against Shift, and a character row goes to
 * TypingStroke, which considers Alt, then Ctrl, then Shift and Caps Lock. UsageOfCode searches the
 * same tables by browser name, so its result can be handed to MapKey. A usage must stand in one
 * table only, since the first match decides.
 */
#include "frontend/keymap.h"

#include "machine/scan_codes.h"

namespace frontend {
namespace {

namespace scan = emu::scan;

struct KeyRow {
  int usage;         // USB HID usage
  const char* code;  // the browser's KeyboardEvent.code
  uint8_t scan;      // PC set-1 scan code
  char normal;       // character without shift; 0 for an extended key
  char shifted;      // character with shift
};

// A key of the PC's typing block, named by the character it gives unshifted;
// its scan code and shifted character come from the PC's table.
constexpr KeyRow Typing(int usage, const char* code, char normal) {
  // The pointer needs no test because the table below is constexpr: a character the PC's table
  // lacks would stop the build.
  const emu::TypingKey* k = emu::TypingKeyFor(normal);
  return {usage, code, k->scan, k->normal, k->shifted};
}

// Keys that give a character.
constexpr KeyRow kCharKeys[] = {
    Typing(0x29, "Escape", 27),
    Typing(0x1E, "Digit1", '1'),
    Typing(0x1F, "Digit2", '2'),
    Typing(0x20, "Digit3", '3'),
    Typing(0x21, "Digit4", '4'),
    Typing(0x22, "Digit5", '5'),
    Typing(0x23, "Digit6", '6'),
    Typing(0x24, "Digit7", '7'),
    Typing(0x25, "Digit8", '8'),
    Typing(0x26, "Digit9", '9'),
    Typing(0x27, "Digit0", '0'),
    Typing(0x2D, "Minus", '-'),
    Typing(0x2E, "Equal", '='),
    Typing(0x2A, "Backspace", 8),
    Typing(0x2B, "Tab", 9),
    Typing(0x14, "KeyQ", 'q'),
    Typing(0x1A, "KeyW", 'w'),
    Typing(0x08, "KeyE", 'e'),
    Typing(0x15, "KeyR", 'r'),
    Typing(0x17, "KeyT", 't'),
    Typing(0x1C, "KeyY", 'y'),
    Typing(0x18, "KeyU", 'u'),
    Typing(0x0C, "KeyI", 'i'),
    Typing(0x12, "KeyO", 'o'),
    Typing(0x13, "KeyP", 'p'),
    Typing(0x2F, "BracketLeft", '['),
    Typing(0x30, "BracketRight", ']'),
    Typing(0x28, "Enter", 13),
    Typing(0x04, "KeyA", 'a'),
    Typing(0x16, "KeyS", 's'),
    Typing(0x07, "KeyD", 'd'),
    Typing(0x09, "KeyF", 'f'),
    Typing(0x0A, "KeyG", 'g'),
    Typing(0x0B, "KeyH", 'h'),
    Typing(0x0D, "KeyJ", 'j'),
    Typing(0x0E, "KeyK", 'k'),
    Typing(0x0F, "KeyL", 'l'),
    Typing(0x33, "Semicolon", ';'),
    Typing(0x34, "Quote", '\''),
    Typing(0x35, "Backquote", '`'),
    Typing(0x31, "Backslash", '\\'),
    Typing(0x1D, "KeyZ", 'z'),
    Typing(0x1B, "KeyX", 'x'),
    Typing(0x06, "KeyC", 'c'),
    Typing(0x19, "KeyV", 'v'),
    Typing(0x05, "KeyB", 'b'),
    Typing(0x11, "KeyN", 'n'),
    Typing(0x10, "KeyM", 'm'),
    Typing(0x36, "Comma", ','),
    Typing(0x37, "Period", '.'),
    Typing(0x38, "Slash", '/'),
    Typing(0x2C, "Space", ' '),
    {0x55, "NumpadMultiply", scan::kKeypadStar, '*', '*'},
    {0x56, "NumpadSubtract", scan::kKeypadMinus, '-', '-'},
    {0x57, "NumpadAdd", scan::kKeypadPlus, '+', '+'},
    {0x58, "NumpadEnter", scan::kEnter, 13, 13},
    {0x54, "NumpadDivide", scan::kSlash, '/', '/'},
};

// Keys that give no character: ascii 0 and the scan code.
constexpr KeyRow kExtendedKeys[] = {
    {0x3A, "F1", scan::kF1, 0, 0},          {0x3B, "F2", scan::kF2, 0, 0},
    {0x3C, "F3", scan::kF3, 0, 0},          {0x3D, "F4", scan::kF4, 0, 0},
    {0x3E, "F5", scan::kF5, 0, 0},          {0x3F, "F6", scan::kF6, 0, 0},
    {0x40, "F7", scan::kF7, 0, 0},          {0x41, "F8", scan::kF8, 0, 0},
    {0x42, "F9", scan::kF9, 0, 0},          {0x43, "F10", scan::kF10, 0, 0},
    {0x45, "F12", scan::kF12, 0, 0},
    {0x4A, "Home", scan::kHome, 0, 0},      {0x52, "ArrowUp", scan::kUp, 0, 0},
    {0x4B, "PageUp", scan::kPgUp, 0, 0},    {0x50, "ArrowLeft", scan::kLeft, 0, 0},
    {0x4F, "ArrowRight", scan::kRight, 0, 0}, {0x4D, "End", scan::kEnd, 0, 0},
    {0x51, "ArrowDown", scan::kDown, 0, 0}, {0x4E, "PageDown", scan::kPgDn, 0, 0},
    {0x49, "Insert", scan::kInsert, 0, 0},  {0x4C, "Delete", scan::kDelete, 0, 0},
};

// The numeric keypad: digits with Num Lock, else the keys printed under them.
struct KeypadRow {
  int usage;
  const char* code;
  // Sent whether the key gives its digit or its cursor function; only the character differs.
  uint8_t scan;
  char digit;
};
constexpr KeypadRow kKeypad[] = {
    {0x5F, "Numpad7", scan::kHome, '7'},  {0x60, "Numpad8", scan::kUp, '8'},
    {0x61, "Numpad9", scan::kPgUp, '9'},  {0x5C, "Numpad4", scan::kLeft, '4'},
    {0x5D, "Numpad5", scan::kKeypadCentre, '5'}, {0x5E, "Numpad6", scan::kRight, '6'},
    {0x59, "Numpad1", scan::kEnd, '1'},   {0x5A, "Numpad2", scan::kDown, '2'},
    {0x5B, "Numpad3", scan::kPgDn, '3'},  {0x62, "Numpad0", scan::kInsert, '0'},
    {0x63, "NumpadDecimal", scan::kDelete, '.'},
};

emu::KeyStroke Stroke(uint8_t ascii, uint8_t scan) {
  emu::KeyStroke k;
  k.ascii = ascii;
  k.scan = scan;
  return k;
}

// Ctrl with a typing key: the control characters a PC's BIOS gives.
std::optional<emu::KeyStroke> ControlStroke(const KeyRow& row) {
  // Uses the unshifted character, so Shift and Caps Lock make no difference: 'c' gives 99 - 97 + 1
  // = 3.
  if (row.normal >= 'a' && row.normal <= 'z')
    return Stroke(static_cast<uint8_t>(row.normal - 'a' + 1), row.scan);
  // Needs its own test because '2' has no case in the switch and would give no stroke.
  if (row.scan == scan::kTwo) return Stroke(0, scan::kTwo);  // Ctrl+2: the NUL key
  // The bracket and backslash codes are the low five bits of the character: '[' is 0x5B, which
  // gives 27. '6' and '-' stand for the '^' and '_' they carry with Shift, 0x5E and 0x5F, which
  // give 30 and 31. Enter becomes line feed and Backspace becomes DEL.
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
    // Keys without a control character, such as Tab or ';', give no stroke at all while Ctrl is
    // held.
    default: return std::nullopt;
  }
}

std::optional<emu::KeyStroke> TypingStroke(const KeyRow& row, const KeyModifiers& m) {
  // Tested before Ctrl, so Ctrl and Alt together act as Alt alone.
  if (m.alt) {
    // Alt with a typing key gives no character, only the key's scan code.
    if (row.normal == 27 || row.normal == 13 || row.normal == 8) return std::nullopt;
    return Stroke(0, row.scan);
  }
  // Comes before the back-tab test, so Ctrl+Shift+Tab gives nothing rather than a back-tab.
  if (m.ctrl) return ControlStroke(row);
  if (row.normal == 9 && m.shift) return Stroke(0, scan::kTab);  // back-tab
  const bool letter = row.normal >= 'a' && row.normal <= 'z';
  // Caps Lock affects letters only, and Shift reverses it: with both on, the A key gives 'a',
  // while Caps Lock alone leaves '1' as '1'.
  const bool upper = letter ? (m.shift != m.caps_lock) : m.shift;
  return Stroke(static_cast<uint8_t>(upper ? row.shifted : row.normal), row.scan);
}

}  // namespace

std::optional<emu::KeyStroke> MapKey(int usage, const KeyModifiers& m) {
  // Modifiers are not consulted here: Shift+F1 gives the same stroke as F1.
  for (const KeyRow& row : kExtendedKeys)
    if (row.usage == usage) return Stroke(0, row.scan);

  for (const KeypadRow& row : kKeypad) {
    if (row.usage != usage) continue;
    // Shift reverses Num Lock. With just one of them on, Numpad7 gives '7'; with both or neither
    // it gives character 0 and the Home scan code. Ctrl or Alt rules out the digit in either
    // state.
    if (m.num_lock != m.shift && !m.ctrl && !m.alt)
      return Stroke(static_cast<uint8_t>(row.digit), row.scan);
    if (row.scan == scan::kKeypadCentre) return std::nullopt;  // keypad 5 without Num Lock
    return Stroke(0, row.scan);
  }

  for (const KeyRow& row : kCharKeys)
    if (row.usage == usage) return TypingStroke(row, m);
  // Reached by usages in no table, F11 and 0 among them.
  return std::nullopt;
}

// The comparison is exact, including case. Names are unique across the tables, so the search order
// does not affect the result.
int UsageOfCode(std::string_view code) {
  for (const KeyRow& row : kCharKeys)
    if (code == row.code) return row.usage;
  for (const KeyRow& row : kExtendedKeys)
    if (code == row.code) return row.usage;
  for (const KeypadRow& row : kKeypad)
    if (code == row.code) return row.usage;
  // F11 is kept out of the tables so that MapKey gives no stroke for it, yet a caller can still
  // recognise the key by its usage.
  if (code == "F11") return kUsageF11;
  // No row has usage 0, so passing this result on to MapKey gives no stroke either.
  return 0;
}

}  // namespace frontend
