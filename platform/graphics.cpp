// BGI-style graphics on the emulated adapter. Everything draws through the
// machine's pixel writers (SetPixel, and FillRow and PutRow for spans), so on
// the planar adapters the current Map Mask decides which planes a drawing
// reaches, as it would on the card.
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

// The BGI's fill patterns, one byte a row, MSB leftmost, aligned to the screen.
const uint8_t kFillPatterns[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // EMPTY_FILL
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // SOLID_FILL
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // LINE_FILL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // LTSLASH_FILL
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // SLASH_FILL
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // BKSLASH_FILL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // LTBKSLASH_FILL
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // HATCH_FILL
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // XHATCH_FILL
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // INTERLEAVE_FILL
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // WIDE_DOT_FILL
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // CLOSE_DOT_FILL
};

struct GraphicsState {
  bool active = false;
  int color = 15;
  int fill_pattern = SOLID_FILL;
  int fill_color = 15;
};
GraphicsState g;

int MaxColor() { return machine().planar() ? 15 : 1; }

// Saved images: a 6-byte header (width, height, planes as little-endian
// 16-bit words), then per row and per plane the row's bits packed from the
// MSB of the first byte.
constexpr unsigned kImageHeader = 6;

unsigned PlanesOf(const pcm::Machine& m) { return m.planar() ? 4 : 1; }

void Order(int* a, int* b) {
  if (*a > *b) std::swap(*a, *b);
}

}  // namespace

void ResetGraphicsState() { g = GraphicsState{}; }

bool graphics_active() { return g.active; }

void detectgraph(int* driver, int* mode) {
  const pcm::Machine& m = machine();
  if (driver) *driver = pcm::AdapterCode(m.adapter());
  // The highest mode of each driver: CGAHI 4, EGAHI 1, HERCMONOHI 0, VGAHI 2.
  int hi = 0;
  switch (m.adapter()) {
    case pcm::Adapter::Cga: hi = 4; break;
    case pcm::Adapter::Ega: hi = 1; break;
    case pcm::Adapter::Hercules: hi = 0; break;
    case pcm::Adapter::Vga: hi = 2; break;
  }
  if (mode) *mode = hi;
}

void initgraph(int* driver, int* mode, const char* /*path: the drivers are built in*/) {
  if (driver && *driver == 0) detectgraph(driver, mode);  // DETECT
  machine().SetGraphicsMode(true);
  g = GraphicsState{};
  g.active = true;
  g.color = g.fill_color = MaxColor();
}

void closegraph() {
  if (!HaveMachine()) return;
  machine().SetGraphicsMode(false);
  g.active = false;
}

void cleardevice() {
  pcm::Machine& m = machine();
  for (int y = 0; y < m.height(); ++y) m.FillRow(y, 0, m.width() - 1, 0x00, 0);
}

int getmaxx() { return machine().width() - 1; }
int getmaxy() { return machine().height() - 1; }

// Colours are kept as given: the two-colour adapters light every colour but 0.
void setcolor(int color) { g.color = color & 0x0F; }
int getcolor() { return g.color; }

void putpixel(int x, int y, int color) { machine().SetPixel(x, y, static_cast<uint8_t>(color & 0x0F)); }

unsigned getpixel(int x, int y) {
  const pcm::Machine& m = machine();
  const uint8_t c = m.Pixel(x, y);
  return m.planar() ? c : (c ? 1u : 0u);
}

void line(int x1, int y1, int x2, int y2) {
  pcm::Machine& m = machine();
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
  if (pattern < 0 || pattern > CLOSE_DOT_FILL) return;  // unknown: the style stays
  g.fill_pattern = pattern;
  g.fill_color = color & 0x0F;
}

void bar(int left, int top, int right, int bottom) {
  pcm::Machine& m = machine();
  Order(&left, &right);
  Order(&top, &bottom);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m.width() - 1);
  bottom = std::min(bottom, m.height() - 1);
  const uint8_t* pat = kFillPatterns[g.fill_pattern];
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
  const pcm::Machine& m = machine();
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

void putimage(int left, int top, const void* bitmap, int op) {
  pcm::Machine& m = machine();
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
  // Row by row: the image's colours, combined with the screen's where the
  // operation asks for them, set as one span (off-screen pixels are skipped).
  std::vector<uint8_t> row(w), old(op >= 1 && op <= 3 ? w : 0);
  for (unsigned y = 0; y < h; ++y) {
    const int sy = top + static_cast<int>(y);
    if (sy < 0 || sy >= m.height()) continue;
    if (!old.empty()) m.GetRow(sy, left, static_cast<int>(w), old.data());
    for (unsigned x = 0; x < w; ++x) {
      uint8_t c = 0;
      for (unsigned pl = 0; pl < planes; ++pl)
        if (p[(y * planes + pl) * row_bytes + x / 8] & (0x80 >> (x & 7))) c |= planes == 1 ? 15 : 1 << pl;
      switch (op) {
        case 1: c ^= old[x]; break;        // XOR_PUT
        case 2: c |= old[x]; break;        // OR_PUT
        case 3: c &= old[x]; break;        // AND_PUT
        case 4: c = ~c & 0x0F; break;      // NOT_PUT
        default: break;                    // COPY_PUT
      }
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
