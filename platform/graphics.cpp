// BGI-style graphics on the emulated adapter: the calls the system makes.
// Everything draws through the machine's pixel writers (SetPixel, and FillRow
// and PutRow for spans), so on the planar adapters the current Map Mask
// decides which planes a drawing reaches, as it would on the card.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/little_endian.h"
#include "platform/platform.h"
#include "platform/platform_state.h"

namespace sv {

namespace {

// The fill patterns the system uses, one byte a row, MSB leftmost, aligned to
// the screen.
const uint8_t kSolidFill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const uint8_t kCloseDotFill[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};

struct GraphicsState {
  int color = 15;
  const uint8_t* fill_pattern = kSolidFill;
  int fill_color = 15;
};
GraphicsState g;

int MaxColor() { return machine().planar() ? 15 : 1; }

// Saved images: a 6-byte header (width, height, planes as little-endian
// 16-bit words), then per row and per plane the row's bits packed from the
// MSB of the first byte.
constexpr unsigned kImageHeader = 6;

unsigned PlanesOf(const emu::Machine& m) { return m.planar() ? 4 : 1; }

void Order(int* a, int* b) {
  if (*a > *b) std::swap(*a, *b);
}

}  // namespace

void ResetGraphicsState() { g = GraphicsState{}; }

void detectgraph(int* driver, int* mode) {
  const emu::Machine& m = machine();
  if (driver) *driver = emu::AdapterCode(m.adapter());
  // The highest mode of each driver: CGAHI 4, EGAHI 1, HERCMONOHI 0, VGAHI 2.
  int hi = 0;
  switch (m.adapter()) {
    case emu::Adapter::Cga: hi = 4; break;
    case emu::Adapter::Ega: hi = 1; break;
    case emu::Adapter::Hercules: hi = 0; break;
    case emu::Adapter::Vga: hi = 2; break;
  }
  if (mode) *mode = hi;
}

void initgraph(int* driver, int* mode, const char* /*path: the drivers are built in*/) {
  if (driver && *driver == 0) detectgraph(driver, mode);  // DETECT
  machine().SetGraphicsMode(true);
  g = GraphicsState{};
  g.color = g.fill_color = MaxColor();
}

void closegraph() {
  if (!HaveMachine()) return;
  machine().SetGraphicsMode(false);
}

void cleardevice() {
  emu::Machine& m = machine();
  for (int y = 0; y < m.height(); ++y) m.FillRow(y, 0, m.width() - 1, 0x00, 0);
}

// Colours are kept as given: the two-colour adapters light every colour but 0.
void setcolor(int color) { g.color = color & 0x0F; }

void line(int x1, int y1, int x2, int y2) {
  emu::Machine& m = machine();
  const uint8_t c = static_cast<uint8_t>(g.color & 0x0F);
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    m.SetPixel(x1, y1, c);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

void rectangle(int left, int top, int right, int bottom) {
  line(left, top, right, top);
  line(right, top, right, bottom);
  line(right, bottom, left, bottom);
  line(left, bottom, left, top);
}

void setfillstyle(int pattern, int color) {
  if (pattern == SOLID_FILL) {
    g.fill_pattern = kSolidFill;
  } else if (pattern == CLOSE_DOT_FILL) {
    g.fill_pattern = kCloseDotFill;
  } else {
    return;  // unknown: the style stays
  }
  g.fill_color = color & 0x0F;
}

void bar(int left, int top, int right, int bottom) {
  emu::Machine& m = machine();
  Order(&left, &right);
  Order(&top, &bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m.width() - 1);
  bottom = std::min(bottom, m.height() - 1);
  const uint8_t* pat = g.fill_pattern;
  const uint8_t c = static_cast<uint8_t>(g.fill_color & 0x0F);
  for (int y = top; y <= bottom; ++y) m.FillRow(y, left, right, pat[y & 7], c);
}

unsigned imagesize(int left, int top, int right, int bottom) {
  Order(&left, &right);
  Order(&top, &bottom);
  const unsigned w = static_cast<unsigned>(right - left + 1);
  const unsigned h = static_cast<unsigned>(bottom - top + 1);
  return kImageHeader + (w + 7) / 8 * PlanesOf(machine()) * h;
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  const emu::Machine& m = machine();
  Order(&left, &right);
  Order(&top, &bottom);
  const unsigned w = static_cast<unsigned>(right - left + 1);
  const unsigned h = static_cast<unsigned>(bottom - top + 1);
  const unsigned planes = PlanesOf(m), row_bytes = (w + 7) / 8;
  uint8_t* out = static_cast<uint8_t*>(bitmap);
  PutLe16(out, w);
  PutLe16(out + 2, h);
  PutLe16(out + 4, planes);
  uint8_t* p = out + kImageHeader;
  std::memset(p, 0, static_cast<size_t>(row_bytes) * planes * h);
  std::vector<uint8_t> row(w);
  for (unsigned y = 0; y < h; ++y) {
    m.GetRow(top + static_cast<int>(y), left, static_cast<int>(w), row.data());
    for (unsigned x = 0; x < w; ++x) {
      const uint8_t c = row[x];
      for (unsigned pl = 0; pl < planes; ++pl) {
        const bool on = planes == 1 ? c != 0 : (c >> pl) & 1;
        if (on) p[(y * planes + pl) * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
}

void putimage(int left, int top, const void* bitmap, int /*op: COPY_PUT, the one the system uses*/) {
  emu::Machine& m = machine();
  const uint8_t* in = static_cast<const uint8_t*>(bitmap);
  const unsigned w = GetLe16(in), h = GetLe16(in + 2), planes = GetLe16(in + 4);
  if (planes != 1 && planes != 4) return;  // not one of ours
  const unsigned row_bytes = (w + 7) / 8;
  const uint8_t* p = in + kImageHeader;
  // The driver writes a saved image plane by plane, selecting each plane
  // itself, so a restored rectangle comes back whole whatever mask the text
  // writers left; the mask the caller had is put back afterwards.
  const uint8_t saved_mask = m.map_mask();
  if (m.planar()) {
    m.Out(0x3C4, 2);
    m.Out(0x3C5, 0x0F);
  }
  // Row by row: the image's colours set as one span (off-screen pixels are
  // skipped).
  std::vector<uint8_t> row(w);
  for (unsigned y = 0; y < h; ++y) {
    const int sy = top + static_cast<int>(y);
    if (sy < 0 || sy >= m.height()) continue;
    for (unsigned x = 0; x < w; ++x) {
      uint8_t c = 0;
      for (unsigned pl = 0; pl < planes; ++pl)
        if (p[(y * planes + pl) * row_bytes + x / 8] & (0x80 >> (x & 7))) c |= planes == 1 ? 15 : 1 << pl;
      row[x] = c;
    }
    m.PutRow(sy, left, static_cast<int>(w), row.data());
  }
  if (m.planar()) {
    m.Out(0x3C4, 2);
    m.Out(0x3C5, saved_mask);
  }
}

}  // namespace sv
