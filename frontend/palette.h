// The standard 16-colour palette of the EGA/VGA text and graphics modes, and
// the two-colour adapters' black and white.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace frontend {

struct Rgb {
  uint8_t r, g, b;
};

inline constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

inline bool TwoColour(emu::Adapter a) {
  return a == emu::Adapter::Cga || a == emu::Adapter::Hercules;
}

// The palette a front end shows an adapter's colour indices in: the two-colour
// adapters light every non-zero index white.
inline std::array<Rgb, 16> PaletteFor(emu::Adapter a) {
  std::array<Rgb, 16> p = kStandardPalette;
  if (TwoColour(a))
    for (size_t i = 1; i < p.size(); ++i) p[i] = {0xFF, 0xFF, 0xFF};
  return p;
}

}  // namespace frontend
