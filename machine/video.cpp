// Video memory of the four adapters, each in its own layout.
//
//   CGA 640x200:       B800:(L/2)*80+x for even rows L, BA00:... for odd rows
//   Hercules 720x348:  (B000 + (L mod 4)*0x200):(L/4)*90+x
//   EGA/VGA:           A000:L*80+x, four planes behind one address
//
// The planes live as one 32-bit word per address, plane p in bits 8p..8p+7;
// the Map Mask is widened to a 32-bit mask when it is written, so a write
// touches only the enabled planes in one word operation.
#include <algorithm>
#include <cstring>
#include <string>

#include "machine/machine.h"

namespace emu {

namespace {

// One bank in bytes: the 0x200 segment step between banks in RowAddress times 16. Rows fill less
// than a bank (CGA 100 x 80 = 8000 of 8192 bytes), so a bank's last row is not followed directly
// by the next bank's first.
constexpr uint32_t kBankSize = 0x2000;

// A colour's four bits as one bit in each plane's byte (plane p at bit 8p).
uint32_t ColourLanes(uint8_t color) {
  // Bit p of the colour has to reach bit 8p, so it moves up by 7p: colour 5 gives 0x00010001. Bits
  // above the low four are dropped.
  return (color & 1u) | (color & 2u) << 7 | (color & 4u) << 14 | (color & 8u) << 21;
}

}  // namespace

long Machine::VideoIndex(uint16_t segment, uint16_t offset) const {
  // Unsigned arithmetic: an address below video_base_ wraps to a huge value, so the single
  // comparison rejects both sides of the window.
  const uint32_t i = static_cast<uint32_t>(segment) * 16u + offset - video_base_;
  return i < video_size_ ? static_cast<long>(i) : -1;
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

// The segment:offset counterpart of PixelIndex; the two must agree on the layout. CGA row 3,
// column 2 gives BA00:0052. On false the outputs are left untouched.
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

// Points into the live planes_, so later writes show through it.
const uint32_t* Machine::PlanarRow(int y) const {
  if (!planar_ || y < 0 || y >= height()) return nullptr;
  return &planes_[PixelIndex(0, y)];
}

// Valid for this row's bytes only: the next pixel row lies in another bank, not after this one.
const uint8_t* Machine::MonoRow(int y) const {
  if (planar_ || y < 0 || y >= height()) return nullptr;
  return &mono_[PixelIndex(0, y)];
}

namespace {

// Rows [top, top + n) clipped to the `height` rows of the screen.
bool ClipRows(int height, int* top, int* n) {
  // Both ends come from the caller's values before *top is overwritten: top -2 with n 5 becomes
  // top 0 with n 3.
  const int first = std::max(*top, 0), end = std::min(*top + *n, height);
  *top = first;
  *n = end - first;
  return *n > 0;
}

}  // namespace

// A range wholly off the screen leaves the picture empty, which SameRows accepts as a match for
// such a range.
void Machine::CopyRows(int top, int n, std::string* picture) const {
  picture->clear();
  if (!ClipRows(height(), &top, &n)) return;
  const size_t row_bytes = static_cast<size_t>(width() / 8) * (planar_ ? sizeof(uint32_t) : 1);
  if (planar_) {  // the rows lie one after the other
    picture->assign(reinterpret_cast<const char*>(PlanarRow(top)), row_bytes * n);
    return;
  }
  // Interleaved banks scatter neighbouring rows, so each is fetched by itself and the picture ends
  // up in screen order.
  for (int y = top; y < top + n; ++y) picture->append(reinterpret_cast<const char*>(MonoRow(y)), row_bytes);
}

bool Machine::SameRows(int top, int n, const std::string& picture) const {
  if (!ClipRows(height(), &top, &n)) return picture.empty();
  const size_t row_bytes = static_cast<size_t>(width() / 8) * (planar_ ? sizeof(uint32_t) : 1);
  // Besides telling pictures of another height apart, this keeps the comparisons below inside the
  // picture's bytes.
  if (picture.size() != row_bytes * n) return false;
  if (planar_) return std::memcmp(picture.data(), PlanarRow(top), picture.size()) == 0;
  for (int y = top; y < top + n; ++y)
    if (std::memcmp(picture.data() + (y - top) * row_bytes, MonoRow(y), row_bytes) != 0) return false;
  return true;
}

uint8_t Machine::PeekB(uint16_t segment, uint16_t offset) const {
  const long i = VideoIndex(segment, offset);
  if (i < 0) return 0;
  // The cast keeps just the selected plane's byte; the Map Mask has no say in reads.
  if (planar()) return static_cast<uint8_t>(planes_[i] >> (8 * read_plane_));
  return mono_[i];
}

uint8_t Machine::PlaneByte(int plane, uint32_t offset) const {
  if (plane < 0 || plane > 3) return 0;
  if (planar()) return offset < planes_.size() ? static_cast<uint8_t>(planes_[offset] >> (8 * plane)) : 0;
  // The two-colour adapters have a single plane, and the offset runs straight through their banks.
  return plane == 0 && offset < mono_.size() ? mono_[offset] : 0;
}

uint8_t Machine::Pixel(int x, int y) const {
  const long i = PixelIndex(x, y);
  if (i < 0) return 0;
  const int bit = 7 - (x & 7);
  if (!planar()) return (mono_[i] >> bit) & 1 ? 15 : 0;
  const uint32_t bits = (planes_[i] >> bit) & 0x01010101u;
  // The reverse of ColourLanes: plane p's bit comes down by 7p, so 0x00010001 reads as colour 5.
  return static_cast<uint8_t>((bits & 1) | ((bits >> 7) & 2) | ((bits >> 14) & 4) | ((bits >> 21) & 8));
}

void Machine::SetPixel(int x, int y, uint8_t color) {
  const long i = PixelIndex(x, y);
  if (i < 0) return;
  const int bit = 7 - (x & 7);
  if (!planar()) {
    const uint8_t old = mono_[i];
    // Only the low four bits decide: colour 16 counts as dark.
    const uint8_t next = (color & 0x0F) ? static_cast<uint8_t>(old | 1 << bit)
                                        : static_cast<uint8_t>(old & ~(1 << bit));
    mono_[i] = next;
    video_generation_ += old != next;
    return;
  }
  // One bit in each enabled plane; everything outside the mask is carried over from the old word.
  const uint32_t mask = lanes_ & (0x01010101u << bit);
  const uint32_t old = planes_[i];
  const uint32_t next = (old & ~mask) | (ColourLanes(color) << bit & mask);
  planes_[i] = next;
  video_generation_ += old != next;
}

void Machine::FillRow(int y, int x0, int x1, uint8_t pattern, uint8_t color) {
  if (y < 0 || y >= height()) return;
  if (x0 < 0) x0 = 0;
  if (x1 >= width()) x1 = width() - 1;
  if (x0 > x1) return;
  // A row's bytes lie side by side in every layout.
  const long row = PixelIndex(0, y);
  const int first = x0 >> 3, last = x1 >> 3;
  // The pixels of the end bytes inside x0..x1; the bytes between are whole.
  const uint8_t first_inside = static_cast<uint8_t>(0xFF >> (x0 & 7));
  // The cast drops the bits shifted past the byte. For x0 = 3, x1 = 12 the end masks are 0x1F and
  // 0xF8; when both ends share a byte the loop applies both, so 2..5 gives 0x1F's counterpart 0x3F
  // & 0xFC = 0x3C.
  const uint8_t last_inside = static_cast<uint8_t>(0xFF << (7 - (x1 & 7)));
  uint32_t changed = 0;
  if (planar()) {
    // Multiplying by 0xFF widens each plane's bit to a full byte without carries. Colour 5 with
    // pattern 0xF0 gives 0x00FF00FF & 0xF0F0F0F0 = 0x00F000F0.
    const uint32_t colour_word = ColourLanes(color) * 0xFFu & pattern * 0x01010101u;
    uint32_t* p = &planes_[row];
    for (int col = first; col <= last; ++col) {
      uint8_t inside = 0xFF;
      if (col == first) inside &= first_inside;
      if (col == last) inside &= last_inside;
      const uint32_t mask = inside * 0x01010101u & lanes_;
      const uint32_t old = p[col];
      const uint32_t next = (old & ~mask) | (colour_word & mask);
      p[col] = next;
      changed |= old ^ next;
    }
  } else {
    // Pixels where the pattern has no bit go dark, they are not left alone.
    const uint8_t lit = (color & 0x0F) ? pattern : 0;
    uint8_t* p = &mono_[row];
    for (int col = first; col <= last; ++col) {
      uint8_t inside = 0xFF;
      if (col == first) inside &= first_inside;
      if (col == last) inside &= last_inside;
      const uint8_t old = p[col];
      const uint8_t next = static_cast<uint8_t>((old & ~inside) | (lit & inside));
      p[col] = next;
      changed |= static_cast<uint32_t>(old ^ next);
    }
  }
  // At most one step for the whole row, however many bytes changed.
  video_generation_ += changed != 0;
}

void Machine::GetRow(int y, int x0, int n, uint8_t* colors) const {
  // Zeroed first, so pixels off the screen read 0 even when the row itself is outside.
  for (int k = 0; k < n; ++k) colors[k] = 0;
  if (y < 0 || y >= height() || n <= 0) return;
  const long row = PixelIndex(0, y);
  const int from = x0 < 0 ? 0 : x0;
  const int to = x0 + n > width() ? width() : x0 + n;  // one past the last
  for (int x = from; x < to; ++x) {
    const int bit = 7 - (x & 7);
    uint8_t c;
    if (planar()) {
      const uint32_t bits = (planes_[row + (x >> 3)] >> bit) & 0x01010101u;
      c = static_cast<uint8_t>((bits & 1) | ((bits >> 7) & 2) | ((bits >> 14) & 4) | ((bits >> 21) & 8));
    } else {
      c = (mono_[row + (x >> 3)] >> bit) & 1 ? 15 : 0;
    }
    // Indexed from the unclipped x0: with x0 = -3, screen pixel 0 lands in colors[3].
    colors[x - x0] = c;
  }
}

void Machine::PutRow(int y, int x0, int n, const uint8_t* colors) {
  if (y < 0 || y >= height() || n <= 0) return;
  const long row = PixelIndex(0, y);
  const int from = x0 < 0 ? 0 : x0;
  const int to = x0 + n > width() ? width() : x0 + n;
  uint32_t changed = 0;
  // One byte column at a time: the pixels of the span inside it and their colours.
  for (int x = from; x < to;) {
    const int col = x >> 3;
    // The inner loop advances x to this end, which is why the outer loop has no step. A span 5..17
    // is handled as 5..7, 8..15 and 16..17.
    const int end = std::min(to, (col + 1) * 8);
    uint32_t inside = 0, want = 0;
    for (; x < end; ++x) {
      const int bit = 7 - (x & 7);
      inside |= 1u << bit;
      const uint8_t c = colors[x - x0];
      // Planar pixels gather as a four-plane word, the others as bits of one byte.
      want |= planar() ? ColourLanes(c) << bit : ((c & 0x0F) ? 1u << bit : 0u);
    }
    if (planar()) {
      const uint32_t mask = inside * 0x01010101u & lanes_;
      const uint32_t old = planes_[row + col];
      const uint32_t next = (old & ~mask) | (want & mask);
      planes_[row + col] = next;
      changed |= old ^ next;
    } else {
      const uint8_t old = mono_[row + col];
      // Needs no mask on want, whose bits all lie within inside.
      const uint8_t next = static_cast<uint8_t>((old & ~inside) | want);
      mono_[row + col] = next;
      changed |= static_cast<uint32_t>(old ^ next);
    }
  }
  video_generation_ += changed != 0;
}

// Clears every plane whatever the Map Mask, and leaves video_generation_ for the caller to
// advance.
void Machine::ClearVideo() {
  std::fill(mono_.begin(), mono_.end(), 0);
  std::fill(planes_.begin(), planes_.end(), 0);
}

}  // namespace emu
