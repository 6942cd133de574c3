// Video memory of the four adapters, each in its own layout.
//
//   CGA 640x200:       B800:(L/2)*80+x for even rows L, BA00:... for odd rows
//   Hercules 720x348:  (B000 + (L mod 4)*0x200):(L/4)*90+x
//   EGA/VGA:           A000:L*80+x, four planes behind one address
//
// The planes live as one 32-bit word per address, plane p in bits 8p..8p+7;
// the Map Mask widens to a 32-bit mask so a write touches only enabled planes.
#include <algorithm>

#include "machine/machine.h"

namespace pcm {

namespace {

constexpr uint32_t kCgaBase = 0xB8000, kHercBase = 0xB0000, kPlanarBase = 0xA0000;
constexpr uint32_t kBankSize = 0x2000;

uint32_t WideMask(uint8_t map_mask) {
  uint32_t m = 0;
  for (int p = 0; p < 4; ++p)
    if (map_mask & (1 << p)) m |= 0xFFu << (8 * p);
  return m;
}

}  // namespace

long Machine::VideoIndex(uint16_t segment, uint16_t offset) const {
  const uint32_t linear = static_cast<uint32_t>(segment) * 16u + offset;
  uint32_t base = 0, size = 0;
  switch (adapter_) {
    case Adapter::Cga: base = kCgaBase; size = mono_.size(); break;
    case Adapter::Hercules: base = kHercBase; size = mono_.size(); break;
    case Adapter::Ega:
    case Adapter::Vga: base = kPlanarBase; size = planes_.size(); break;
  }
  if (linear < base || linear - base >= size) return -1;
  return static_cast<long>(linear - base);
}

long Machine::PixelIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  switch (adapter_) {
    case Adapter::Cga: return (y & 1) * kBankSize + (y >> 1) * 80 + (x >> 3);
    case Adapter::Hercules: return (y & 3) * kBankSize + (y >> 2) * 90 + (x >> 3);
    case Adapter::Ega:
    case Adapter::Vga: return y * 80 + (x >> 3);
  }
  return -1;
}

bool Machine::RowAddress(int row, int byte_column, uint16_t* segment, uint16_t* offset) const {
  if (row < 0 || row >= height() || byte_column < 0 || byte_column >= width() / 8) return false;
  switch (adapter_) {
    case Adapter::Cga:
      *segment = (row & 1) ? 0xBA00 : 0xB800;
      *offset = static_cast<uint16_t>((row / 2) * 80 + byte_column);
      break;
    case Adapter::Hercules:
      *segment = static_cast<uint16_t>(0xB000 + (row % 4) * 0x200);
      *offset = static_cast<uint16_t>((row / 4) * 90 + byte_column);
      break;
    case Adapter::Ega:
    case Adapter::Vga:
      *segment = 0xA000;
      *offset = static_cast<uint16_t>(row * 80 + byte_column);
      break;
  }
  return true;
}

void Machine::PokeB(uint16_t segment, uint16_t offset, uint8_t value) {
  const long i = VideoIndex(segment, offset);
  if (i < 0) return;
  ++video_generation_;
  if (planar()) {
    const uint32_t mask = WideMask(map_mask_);
    planes_[i] = (planes_[i] & ~mask) | (value * 0x01010101u & mask);
  } else {
    mono_[i] = value;
  }
}

uint8_t Machine::PeekB(uint16_t segment, uint16_t offset) const {
  const long i = VideoIndex(segment, offset);
  if (i < 0) return 0;
  if (planar()) return static_cast<uint8_t>(planes_[i] >> (8 * read_plane_));
  return mono_[i];
}

uint8_t Machine::PlaneByte(int plane, uint32_t offset) const {
  if (plane < 0 || plane > 3) return 0;
  if (planar()) return offset < planes_.size() ? static_cast<uint8_t>(planes_[offset] >> (8 * plane)) : 0;
  return plane == 0 && offset < mono_.size() ? mono_[offset] : 0;
}

uint8_t Machine::Pixel(int x, int y) const {
  const long i = PixelIndex(x, y);
  if (i < 0) return 0;
  const int bit = 7 - (x & 7);
  if (!planar()) return (mono_[i] >> bit) & 1 ? 15 : 0;
  const uint32_t bits = (planes_[i] >> bit) & 0x01010101u;
  return static_cast<uint8_t>((bits & 1) | ((bits >> 7) & 2) | ((bits >> 14) & 4) | ((bits >> 21) & 8));
}

void Machine::SetPixel(int x, int y, uint8_t color) {
  const long i = PixelIndex(x, y);
  if (i < 0) return;
  ++video_generation_;
  const int bit = 7 - (x & 7);
  if (!planar()) {
    if (color & 0x0F) mono_[i] |= static_cast<uint8_t>(1 << bit);
    else mono_[i] &= static_cast<uint8_t>(~(1 << bit));
    return;
  }
  uint32_t want = 0;
  for (int p = 0; p < 4; ++p)
    if (color & (1 << p)) want |= 1u << (8 * p + bit);
  const uint32_t mask = WideMask(map_mask_) & (0x01010101u << bit);
  planes_[i] = (planes_[i] & ~mask) | (want & mask);
}

void Machine::FillRow(int y, int x0, int x1, uint8_t pattern, uint8_t color) {
  if (y < 0 || y >= height()) return;
  if (x0 < 0) x0 = 0;
  if (x1 >= width()) x1 = width() - 1;
  if (x0 > x1) return;
  ++video_generation_;
  const uint32_t lanes = planar() ? WideMask(map_mask_) : 0;
  uint32_t colour_word = 0;  // the pattern byte in every plane the colour has
  for (int p = 0; p < 4; ++p)
    if (color & (1 << p)) colour_word |= static_cast<uint32_t>(pattern) << (8 * p);
  for (int col = x0 >> 3; col <= x1 >> 3; ++col) {
    // The pixels of this byte inside x0..x1.
    const int first = col * 8 < x0 ? x0 - col * 8 : 0;
    const int last = col * 8 + 7 > x1 ? x1 - col * 8 : 7;
    const uint8_t inside = static_cast<uint8_t>((0xFF >> first) & (0xFF << (7 - last)));
    const long i = PixelIndex(col * 8, y);
    if (planar()) {
      const uint32_t mask = inside * 0x01010101u & lanes;
      planes_[i] = (planes_[i] & ~mask) | (colour_word & mask);
    } else {
      const uint8_t lit = (color & 0x0F) ? pattern : 0;
      mono_[i] = static_cast<uint8_t>((mono_[i] & ~inside) | (lit & inside));
    }
  }
}

void Machine::ClearVideo() {
  std::fill(mono_.begin(), mono_.end(), 0);
  std::fill(planes_.begin(), planes_.end(), 0);
}

}  // namespace pcm
