// Adapter identity, video modes and the picture the front ends show.
#include "machine/machine.h"

#include <bit>
#include <cstring>

namespace emu {

namespace {
constexpr int kTextCols = 80;
constexpr int kTextRows = 25;

// A byte's eight bits as eight bytes of 0 or 1, the leftmost pixel (the most
// significant bit) first in memory: a row of pixels decodes eight at a time.
struct Spread {
  uint64_t of[256];
  constexpr Spread() : of() {
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b) {
        // Byte `at` of the integer must land at address b, so the shift depends on byte order. On
        // a little-endian host 0x80 gives the value 1, whose first byte in memory is the leftmost
        // pixel.
        const int at = std::endian::native == std::endian::little ? b : 7 - b;
        if (v & (0x80 >> b)) of[v] |= uint64_t{1} << (8 * at);
      }
  }
};
constexpr Spread kSpread;

// memcpy keeps the byte order Spread prepared and needs no alignment of `p`.
void Put8(uint8_t* p, uint64_t pixels) { std::memcpy(p, &pixels, 8); }
}  // namespace

int AdapterCode(Adapter a) {
  switch (a) {
    case Adapter::Cga: return 1;
    case Adapter::Ega: return 3;
    case Adapter::Hercules: return 7;
    case Adapter::Vga: return 9;
  }
  return 0;
}

// The match is exact and in lower case; for an unknown name `out` is left untouched.
bool ParseAdapter(const std::string& name, Adapter* out) {
  static const struct { const char* name; Adapter a; } kNames[] = {
      {"cga", Adapter::Cga}, {"ega", Adapter::Ega},
      {"hercules", Adapter::Hercules}, {"vga", Adapter::Vga}};
  for (const auto& n : kNames) {
    if (name == n.name) {
      *out = n.a;
      return true;
    }
  }
  return false;
}

const char* AdapterName(Adapter a) {
  switch (a) {
    case Adapter::Cga: return "cga";
    case Adapter::Ega: return "ega";
    case Adapter::Hercules: return "hercules";
    case Adapter::Vga: return "vga";
  }
  return "?";
}

Machine::Machine(Adapter adapter)
    : adapter_(adapter), planar_(adapter == Adapter::Ega || adapter == Adapter::Vga) {
  switch (adapter_) {
    case Adapter::Cga:  // 16 KB, two banks
      mono_.assign(0x4000, 0);
      video_base_ = 0xB8000;
      break;
    case Adapter::Hercules:  // page 0, four banks
      mono_.assign(0x8000, 0);
      video_base_ = 0xB0000;
      break;
    case Adapter::Ega:
    case Adapter::Vga:  // 64 KB window x 4 planes
      // One entry packs the bytes of all four planes at one address, so 0x10000 entries cover the
      // 64 KB window.
      planes_.assign(0x10000, 0);
      video_base_ = 0xA0000;
      break;
  }
  video_size_ = static_cast<uint32_t>(planar_ ? planes_.size() : mono_.size());
  text_.assign(kTextCols * kTextRows, ' ');
}

int Machine::width() const { return adapter_ == Adapter::Hercules ? 720 : 640; }

int Machine::height() const {
  switch (adapter_) {
    case Adapter::Cga: return 200;
    case Adapter::Ega: return 350;
    case Adapter::Hercules: return 348;
    case Adapter::Vga: return 480;
  }
  return 0;
}

// Either direction homes the cursor and counts as a new picture, even when the mode was already
// set. Only the memory of the mode being entered is reset; the other keeps its contents.
void Machine::SetGraphicsMode(bool on) {
  graphics_ = on;
  cursor_col_ = 0;
  cursor_row_ = 0;
  ++video_generation_;
  if (on) {
    ClearVideo();
    SetMapMask(0x0F);
    read_plane_ = 0;
  } else {
    text_.assign(kTextCols * kTextRows, ' ');
  }
}

int Machine::FrameWidth() const { return graphics_ ? width() : kTextCols * 8; }
int Machine::FrameHeight() const { return graphics_ ? height() : kTextRows * 16; }

uint8_t Machine::TextChar(int column, int row) const {
  // Outside the screen the result is 0, which differs from the ' ' of an empty cell.
  if (column < 0 || column >= kTextCols || row < 0 || row >= kTextRows) return 0;
  return text_[row * kTextCols + column];
}

// Returns one colour byte per pixel, row after row from the top left. Text shows in colour 7 and
// single-plane graphics in 15; planar pixels combine their four plane bits.
std::vector<uint8_t> Machine::Frame() const {
  const int w = FrameWidth(), h = FrameHeight();
  std::vector<uint8_t> out(static_cast<size_t>(w) * h);
  if (!graphics_) {
    for (int row = 0; row < kTextRows; ++row) {
      for (int col = 0; col < kTextCols; ++col) {
        const uint8_t* g = RomGlyph(text_[row * kTextCols + col]);
        // Each spread byte is 0 or 1, so multiplying by 7 colours eight pixels at once without a
        // carry into the neighbouring byte.
        for (int r = 0; r < 16; ++r)
          Put8(&out[static_cast<size_t>(row * 16 + r) * w + col * 8], kSpread.of[g[r]] * 7);
      }
    }
    return out;
  }
  for (int y = 0; y < h; ++y) {
    uint8_t* p = &out[static_cast<size_t>(y) * w];
    const long first = PixelIndex(0, y);  // a row's bytes lie side by side
    // Widths are 640 or 720, both multiples of 8, so the last eight-byte write ends exactly at the
    // row's end.
    for (int x = 0; x < w; x += 8, p += 8) {
      const long i = first + x / 8;
      if (planar()) {
        // Plane n's byte is bit n of every pixel's colour.
        const uint32_t word = planes_[i];
        // Shifts of at most 3 keep each bit inside its own pixel's byte. A pixel set in planes 0
        // and 2 becomes 1 | 4, colour 5.
        Put8(p, kSpread.of[word & 0xFF] | kSpread.of[(word >> 8) & 0xFF] << 1 |
                    kSpread.of[(word >> 16) & 0xFF] << 2 | kSpread.of[word >> 24] << 3);
      } else {
        Put8(p, kSpread.of[mono_[i]] * 15);
      }
    }
  }
  return out;
}

}  // namespace emu
