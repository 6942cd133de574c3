// The PC keyboard's set-1 scan codes (US layout), as the BIOS stores them
// with each key stroke: one table for every host that types on the PC.
#pragma once

#include <cstdint>

namespace emu {

// A key of the typing block: its scan code and the character it gives without
// and with Shift (0 where Shift gives none).
struct TypingKey {
  uint8_t scan;
  char normal;
  char shifted;
};

inline constexpr TypingKey kTypingKeys[] = {
    {0x01, 27, 27},  // Esc
    {0x02, '1', '!'},   {0x03, '2', '@'},  {0x04, '3', '#'},  {0x05, '4', '$'},
    {0x06, '5', '%'},   {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'},
    {0x0A, '9', '('},   {0x0B, '0', ')'},  {0x0C, '-', '_'},  {0x0D, '=', '+'},
    {0x0E, 8, 8},    // Backspace
    {0x0F, 9, 0},    // Tab; Shift+Tab is the extended back-tab
    {0x10, 'q', 'Q'},   {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'},
    {0x14, 't', 'T'},   {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},   {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'},
    {0x1C, 13, 13},  // Enter
    {0x1E, 'a', 'A'},   {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},   {0x23, 'h', 'H'},  {0x24, 'j', 'J'},  {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},   {0x27, ';', ':'},  {0x28, '\'', '"'}, {0x29, '`', '~'},
    {0x2B, '\\', '|'},  {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},   {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'},
    {0x33, ',', '<'},   {0x34, '.', '>'},  {0x35, '/', '?'},
    {0x39, ' ', ' '},
};

// The typing key that gives `c` with or without Shift; nullptr for none.
constexpr const TypingKey* TypingKeyFor(char c) {
  if (c == 0) return nullptr;
  for (const TypingKey& k : kTypingKeys)
    if (k.normal == c || k.shifted == c) return &k;
  return nullptr;
}

// Scan codes a host names: the extended keys (the BIOS stores character 0
// with them), the keypad, and the typing keys that are not characters.
namespace scan {
inline constexpr uint8_t kEsc = 0x01;
inline constexpr uint8_t kTwo = 0x03;  // Ctrl+2 gives the NUL key on it
inline constexpr uint8_t kBackspace = 0x0E;
inline constexpr uint8_t kTab = 0x0F;
inline constexpr uint8_t kEnter = 0x1C;
inline constexpr uint8_t kSlash = 0x35;  // the keypad's '/' reports it too
inline constexpr uint8_t kKeypadStar = 0x37;
inline constexpr uint8_t kSpace = 0x39;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF2 = 0x3C;
inline constexpr uint8_t kF3 = 0x3D;
inline constexpr uint8_t kF4 = 0x3E;
inline constexpr uint8_t kF5 = 0x3F;
inline constexpr uint8_t kF6 = 0x40;
inline constexpr uint8_t kF7 = 0x41;
inline constexpr uint8_t kF8 = 0x42;
inline constexpr uint8_t kF9 = 0x43;
inline constexpr uint8_t kF10 = 0x44;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kKeypadMinus = 0x4A;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kKeypadCentre = 0x4C;  // keypad 5
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kKeypadPlus = 0x4E;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kInsert = 0x52;
inline constexpr uint8_t kDelete = 0x53;
inline constexpr uint8_t kF12 = 0x86;
}  // namespace scan

}  // namespace emu
