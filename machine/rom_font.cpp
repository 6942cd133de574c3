// The emulated ROM's 8 x 16 character set, generated at build time.
#include "machine/machine.h"

namespace emu {

namespace {
const uint8_t kRomFont[256][16] = {
#include "rom_font.inc"
};
}  // namespace

const uint8_t* RomGlyph(uint8_t code) { return kRomFont[code]; }

}  // namespace emu
