// Screen read-back: finds the font's glyphs in the pixels of the screen.
#include "shell/host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/gb2312_text.h"
#include "base/screen.h"
#include "hanzi/font_layout.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"

namespace sv {

namespace {

constexpr int kCellRows = 18;
constexpr int kMaxBlankGap = 1;  // blank cells inside one run

// One glyph of the font as it appears in a drawn cell: 18 rows of 1 or 2
// bytes, bit set = glyph pixel.
struct Glyph {
  int width = 1;  // byte columns
  std::array<uint8_t, kCellRows * 2> rows{};
  std::string utf8;
  // Only full-width horizontal strokes ('_', '=' and the like): a graphics
  // line across a plain area looks the same, so such glyphs are believed
  // only beside other text.
  bool stripes = false;
};

uint64_t Hash(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// The key of a cell's bits: a column's 18 row bytes read as the digits of
// one number (modulo 2^64), and a wide cell's two columns combined.
constexpr uint64_t kRowBase = 0x100000001B3ull;
constexpr uint64_t kColumnBase = 0x9E3779B97F4A7C15ull;

constexpr uint64_t ColumnKey(const uint8_t* rows, int stride) {
  uint64_t key = 0;
  for (int i = 0; i < kCellRows; ++i) key = key * kRowBase + rows[i * stride];
  return key;
}

constexpr uint64_t CellKey(int width, const uint8_t* rows) {
  if (width == 1) return ColumnKey(rows, 1);
  return ColumnKey(rows, 2) * kColumnBase + ColumnKey(rows + 1, 2);
}

// The keys of a cell of ones, one and two bytes wide.
constexpr uint64_t OnesKey(int width) {
  uint8_t ones[kCellRows * 2] = {};
  for (uint8_t& b : ones) b = 0xFF;
  return CellKey(width, ones);
}
constexpr uint64_t kOnesKey[2] = {OnesKey(1), OnesKey(2)};

// The key of the same bits inverted: each row byte r becomes 255 - r, and
// the key is linear in the bytes.
constexpr uint64_t InvertedKey(int width, uint64_t key) { return kOnesKey[width - 1] - key; }

// The edges of a byte of a cell: where its pixels change colour from one to
// the next (bits 0-6), and whether its leftmost pixel differs from the one
// above it (bit 7, never set in the cell's top row). They are the same for a
// glyph drawn either way round and in any two colours.
constexpr uint8_t Edges(uint8_t row, bool left_changed) {
  return static_cast<uint8_t>(((row ^ (row >> 1)) & 0x7F) | (left_changed ? 0x80 : 0));
}

// The key of a cell's edges, which the search rolls down each byte column.
uint64_t EdgeKey(int width, const uint8_t* rows) {
  uint8_t edges[kCellRows * 2];
  for (int i = 0; i < kCellRows * width; ++i)
    edges[i] = Edges(rows[i], i >= width && ((rows[i] ^ rows[i - width]) & 0x80));
  return CellKey(width, edges);
}

// Which cell keys may belong to a glyph: a filter that never says no to a
// key it was given, and seldom says yes to another.
class KeyFilter {
 public:
  void Clear() { bits_.assign(kWords, 0); }
  // The keys' high bits are well mixed: two slices of them pick two bits.
  void Add(uint64_t key) {
    Set(key >> (64 - kBits));
    Set((key >> (64 - 2 * kBits)) & (kSize - 1));
  }
  bool MayHave(uint64_t key) const {
    return Get(key >> (64 - kBits)) && Get((key >> (64 - 2 * kBits)) & (kSize - 1));
  }

 private:
  static constexpr int kBits = 18;
  static constexpr uint64_t kSize = uint64_t{1} << kBits;
  static constexpr size_t kWords = kSize / 64;
  void Set(uint64_t i) { bits_[i / 64] |= uint64_t{1} << (i % 64); }
  bool Get(uint64_t i) const { return (bits_[i / 64] >> (i % 64)) & 1; }
  std::vector<uint64_t> bits_ = std::vector<uint64_t>(kWords, 0);
};

// UTF-8 of the single-byte codes below 0x20 as the font draws them (code page
// 437 pictures, with the frame pieces of codes 2-7).
const char* const kLowCodes[32] = {
    " ", "\xE2\x98\xBA", "\xE2\x95\x94", "\xE2\x95\x97",
    "\xE2\x95\x9D", "\xE2\x95\x9A", "\xE2\x95\x91", "\xE2\x95\x90",
    "\xE2\x97\x98", "\xE2\x97\x8B", "\xE2\x97\x99", "\xE2\x99\x82",
    "\xE2\x99\x80", "\xE2\x99\xAA", "\xE2\x99\xAB", "\xE2\x98\xBC",
    "\xE2\x96\xBA", "\xE2\x97\x84", "\xE2\x86\x95", "\xE2\x80\xBC",
    "\xC2\xB6", "\xC2\xA7", "\xE2\x96\xAC", "\xE2\x86\xA8",
    "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x92", "\xE2\x86\x90",
    "\xE2\x88\x9F", "\xE2\x86\x94", "\xE2\x96\xB2", "\xE2\x96\xBC",
};

class GlyphIndex {
 public:
  void Build() {
    glyphs_.clear();
    single_.clear();
    wide_.clear();
    // Printable ASCII first, so it wins over a control-code picture that
    // happens to look the same.
    for (int pass = 0; pass < 2; ++pass)
      for (int code = 0; code < 128; ++code) {
        const bool printable = code >= 0x20 && code < 0x7F;
        if (printable != (pass == 0)) continue;
        Glyph g;
        g.width = 1;
        for (int i = 0; i < kCellRows; ++i) g.rows[i] = Hanzi::FontDot[i][code];
        if (printable)
          g.utf8 = std::string(1, static_cast<char>(code));
        else if (code < 0x20)
          g.utf8 = kLowCodes[code];
        else
          g.utf8 = "\xE2\x95\x9F";  // code 127: a frame piece
        Add(g, &single_);
      }

    for (int qu = 1; qu <= 87; ++qu) {
      if (!FontHasZone(qu)) continue;
      for (int wei = 1; wei <= kZonePositions; ++wei) {
        Glyph g;
        g.width = 2;
        hanzi.ReadMatrix(static_cast<unsigned char>(qu), static_cast<unsigned char>(wei), g.rows.data());
        const char gb[2] = {static_cast<char>(0xA0 + qu), static_cast<char>(0xA0 + wei)};
        g.utf8 = GbToUtf8(std::string_view(gb, 2));
        if (g.utf8 == kNoCharacterUtf8) continue;  // a place GB2312 leaves empty
        Add(g, &wide_);
      }
    }
    for (int w = 1; w <= 2; ++w) {
      KeyTable& t = table_[w - 1];
      t.filter.Clear();
      size_t n = 0;
      for (const Glyph& g : glyphs_) n += g.width == w;
      int bits = 4;
      while ((size_t{1} << bits) < 4 * n) ++bits;
      t.shift = 64 - bits;
      t.slots.assign(size_t{1} << bits, {0, kNoGlyph});
      for (uint32_t i = 0; i < glyphs_.size(); ++i) {
        if (glyphs_[i].width != w) continue;
        t.filter.Add(EdgeKey(w, glyphs_[i].rows.data()));
        const uint64_t key = CellKey(w, glyphs_[i].rows.data());
        size_t at = key >> t.shift;
        while (t.slots[at].glyph != kNoGlyph) at = (at + 1) & (t.slots.size() - 1);
        t.slots[at] = {key, i};
      }
    }
  }

  // The glyph drawn with exactly these bits, whose key is `key`, or nullptr.
  const Glyph* Find(int width, uint64_t key, const uint8_t* rows) const {
    const KeyTable& t = table_[width - 1];
    for (size_t at = key >> t.shift; t.slots[at].glyph != kNoGlyph; at = (at + 1) & (t.slots.size() - 1)) {
      const Glyph& g = glyphs_[t.slots[at].glyph];
      if (t.slots[at].key == key &&
          std::memcmp(g.rows.data(), rows, static_cast<size_t>(kCellRows * width)) == 0)
        return &g;
    }
    return nullptr;
  }

  // False when no glyph has edges of this key; true for every glyph's, and
  // for few others.
  bool MayFind(int width, uint64_t edge_key) const {
    return table_[width - 1].filter.MayHave(edge_key);
  }

 private:
  void Add(const Glyph& g, std::unordered_set<uint64_t>* seen) {
    const size_t n = static_cast<size_t>(kCellRows * g.width);
    bool blank = true;
    for (size_t i = 0; i < n; ++i) blank = blank && g.rows[i] == 0;
    if (blank) return;  // a blank cell shows nothing to match
    const uint64_t h = Hash(g.rows.data(), n);
    if (!seen->insert(h).second) return;  // the first of equal-looking glyphs stands
    glyphs_.push_back(g);
    Glyph& added = glyphs_.back();
    added.stripes = true;
    for (int i = 0; i < kCellRows; ++i) {
      const uint8_t first = g.rows[i * g.width];
      for (int k = 0; k < g.width; ++k) {
        const uint8_t b = g.rows[i * g.width + k];
        if ((b != 0x00 && b != 0xFF) || b != first) added.stripes = false;
      }
    }
  }

  // The glyphs of one width by the keys of their bits.
  static constexpr uint32_t kNoGlyph = 0xFFFFFFFFu;
  struct KeyTable {
    struct Slot {
      uint64_t key;
      uint32_t glyph;
    };
    std::vector<Slot> slots;  // open addressing from the key's high bits
    int shift = 0;
    KeyFilter filter;
  };

  std::vector<Glyph> glyphs_;
  std::unordered_set<uint64_t> single_;
  std::unordered_set<uint64_t> wide_;
  KeyTable table_[2];  // single-byte, Chinese
};

GlyphIndex& Index() {
  static GlyphIndex index;
  static unsigned built_for = 0;
  if (built_for != HanziGeneration()) {
    index.Build();
    built_for = HanziGeneration();
  }
  return index;
}

// The colours of one 8-pixel byte of a pixel row.
struct ByteColours {
  uint8_t first = 0;     // colour of the leftmost pixel
  uint8_t other = 0xFF;  // the second colour, 0xFF when the byte is uniform
  uint8_t mask = 0;      // pixels of colour `first`, MSB leftmost
  bool mixed = false;    // more than two colours
};

// The frame as columns of 8-pixel bytes, the unit that glyphs are drawn in.
class ScreenBytes {
 public:
  ScreenBytes(const emu::Machine& m) : width_(m.width()), height_(m.height()), cols_(m.width() / 8) {
    bytes_.resize(static_cast<size_t>(height_) * cols_);
    if (m.graphics_mode()) {
      // Straight from video memory: the same colours as the frame, without
      // making a byte of every pixel first.
      if (m.planar()) {
        // A screen holds few different bytes (a background, text in a few
        // colours), so each is worked out once.
        std::vector<std::pair<uint32_t, ByteColours>> known(kKnown, {0, OfPlanes(0)});
        std::vector<const uint32_t*> rows(static_cast<size_t>(height_));
        for (int y = 0; y < height_; ++y) rows[y] = m.PlanarRow(y);
        ByteColours* out = bytes_.data();
        for (int bx = 0; bx < cols_; ++bx)
          for (int y = 0; y < height_; ++y) {
            const uint32_t planes = rows[y][bx];
            auto& k = known[(planes * 0x9E3779B1u) >> (32 - kKnownBits)];
            if (k.first != planes) k = {planes, OfPlanes(planes)};
            *out++ = k.second;
          }
      } else {
        for (int y = 0; y < height_; ++y) {
          const uint8_t* row = m.MonoRow(y);
          for (int bx = 0; bx < cols_; ++bx) Byte(y, bx) = OfMono(row[bx]);
        }
      }
      return;
    }
    const std::vector<uint8_t> frame = m.Frame();
    for (int y = 0; y < height_; ++y)
      for (int bx = 0; bx < cols_; ++bx) {
        ByteColours& b = Byte(y, bx);
        const uint8_t* px = &frame[static_cast<size_t>(y) * width_ + bx * 8];
        b.first = px[0];
        for (int i = 0; i < 8; ++i) {
          if (px[i] == b.first) {
            b.mask |= static_cast<uint8_t>(0x80 >> i);
          } else if (b.other == 0xFF || px[i] == b.other) {
            b.other = px[i];
          } else {
            b.mixed = true;
          }
        }
      }
  }

  int height() const { return height_; }
  int cols() const { return cols_; }
  // Column after column: a cell's rows lie side by side.
  const ByteColours& At(int y, int bx) const { return bytes_[static_cast<size_t>(bx) * height_ + y]; }

  // The two colours of the cell at (y, bx), `width` bytes wide and 18 rows
  // high, and the bits of colour a. False when the cell holds more than two
  // colours; b is 0xFF when it holds one.
  bool Cell(int y, int bx, int width, uint8_t* a, uint8_t* b, uint8_t* bits) const {
    *a = At(y, bx).first;
    *b = 0xFF;
    for (int i = 0; i < kCellRows; ++i)
      for (int k = 0; k < width; ++k) {
        const ByteColours& c = At(y + i, bx + k);
        if (c.mixed) return false;
        for (uint8_t colour : {c.first, c.other}) {
          if (colour == 0xFF || colour == *a || colour == *b) continue;
          if (*b != 0xFF) return false;
          *b = colour;
        }
        uint8_t m;
        if (c.first == *a)
          m = c.mask;
        else if (c.other == *a)
          m = static_cast<uint8_t>(~c.mask);
        else
          m = 0;
        bits[i * width + k] = m;
      }
    return true;
  }

  // True when the 8x18 cell at (y, bx) is all of colour `colour`.
  bool Uniform(int y, int bx, uint8_t colour) const {
    for (int i = 0; i < kCellRows; ++i) {
      const ByteColours& c = At(y + i, bx);
      if (c.other != 0xFF || c.first != colour) return false;
    }
    return true;
  }

 private:
  ByteColours& Byte(int y, int bx) { return bytes_[static_cast<size_t>(bx) * height_ + y]; }

  static constexpr int kKnownBits = 12;
  static constexpr size_t kKnown = size_t{1} << kKnownBits;

  // The colour of pixel `bit` (7 the leftmost) of one address's four planes.
  static uint8_t PlanarColour(uint32_t planes, int bit) {
    const uint32_t bits = (planes >> bit) & 0x01010101u;
    return static_cast<uint8_t>((bits & 1) | ((bits >> 7) & 2) | ((bits >> 14) & 4) | ((bits >> 21) & 8));
  }
  // Eight pixels of colour c, as the four planes hold them.
  static uint32_t Solid(uint8_t c) {
    return ((c & 1u) | (c & 2u) << 7 | (c & 4u) << 14 | (c & 8u) << 21) * 0xFFu;
  }
  // The pixels of one address that have colour c: those no plane differs in.
  static uint8_t PlanarMask(uint32_t planes, uint8_t c) {
    uint32_t differ = planes ^ Solid(c);
    differ |= differ >> 16;
    differ |= differ >> 8;
    return static_cast<uint8_t>(~differ);
  }
  // As the frame's eight pixels give them: the leftmost pixel's colour, the
  // next colour met, and whether a third follows.
  static ByteColours OfPlanes(uint32_t planes) {
    ByteColours b;
    b.first = PlanarColour(planes, 7);
    if (planes == Solid(b.first)) {  // most of a screen
      b.mask = 0xFF;
      return b;
    }
    b.mask = PlanarMask(planes, b.first);
    if (b.mask != 0xFF) {
      const uint8_t rest = static_cast<uint8_t>(~b.mask);
      int bit = 7;
      while (!((rest >> bit) & 1)) --bit;
      b.other = PlanarColour(planes, bit);
      b.mixed = (b.mask | PlanarMask(planes, b.other)) != 0xFF;
    }
    return b;
  }
  static ByteColours OfMono(uint8_t byte) {  // lit pixels colour 15, the others 0
    ByteColours b;
    b.first = (byte & 0x80) ? 15 : 0;
    b.mask = b.first ? byte : static_cast<uint8_t>(~byte);
    if (b.mask != 0xFF) b.other = b.first ? 0 : 15;
    return b;
  }

  int width_, height_, cols_;
  std::vector<ByteColours> bytes_;
};

struct Match {
  int y, bx, width;
  uint8_t fg, bg;
  const Glyph* glyph;
  int score = 0;
};

// The glyph of the cell at (y, bx) in either polarity.
bool MatchCell(const ScreenBytes& s, const GlyphIndex& index, int y, int bx, int width, Match* out) {
  uint8_t a, b, bits[kCellRows * 2];
  if (!s.Cell(y, bx, width, &a, &b, bits)) return false;
  if (b == 0xFF) return false;  // one colour: blank or solid, nothing to read
  const int n = kCellRows * width;
  const uint64_t key = CellKey(width, bits);
  if (const Glyph* g = index.Find(width, key, bits)) {
    *out = {y, bx, width, a, b, g};
    return true;
  }
  for (int i = 0; i < n; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
  if (const Glyph* g = index.Find(width, InvertedKey(width, key), bits)) {
    *out = {y, bx, width, b, a, g};
    return true;
  }
  return false;
}

bool SameColours(const Match& a, const Match& b) { return a.fg == b.fg && a.bg == b.bg; }

// Which byte cells of the screen the chosen glyphs cover.
class Coverage {
 public:
  explicit Coverage(const ScreenBytes& s)
      : cols_(s.cols()), taken_(static_cast<size_t>(s.height()) * s.cols(), 0) {}
  bool Taken(int y, int bx) const { return taken_[At(y, bx)] != 0; }
  bool Free(const Match& mt) const {
    for (int i = 0; i < kCellRows; ++i)
      for (int k = 0; k < mt.width; ++k)
        if (Taken(mt.y + i, mt.bx + k)) return false;
    return true;
  }
  void Take(const Match& mt) {
    for (int i = 0; i < kCellRows; ++i)
      for (int k = 0; k < mt.width; ++k) taken_[At(mt.y + i, mt.bx + k)] = 1;
  }

 private:
  size_t At(int y, int bx) const { return static_cast<size_t>(y) * cols_ + bx; }
  int cols_;
  std::vector<uint8_t> taken_;
};

constexpr uint64_t Power(uint64_t base, int n) {
  uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= base;
  return p;
}
// The weights of the row that leaves a window as it rolls down, and of the
// window's top row.
constexpr uint64_t kTopWeight = Power(kRowBase, kCellRows);
constexpr uint64_t kTopRowWeight = Power(kRowBase, kCellRows - 1);

// The edge keys of every 18-row window of one byte column. In a cell of two
// colours, as every cell MatchCell reads, each byte's edges are those of the
// bits MatchCell finds, so a window's key is the key of their edges.
class ColumnEdges {
 public:
  void Compute(const ScreenBytes& s, int bx) {
    const int h = s.height();
    const ByteColours* column = &s.At(0, bx);  // the column's bytes lie side by side
    keys_.resize(static_cast<size_t>(h - kCellRows + 1));
    edges_.resize(static_cast<size_t>(h));
    plain_.resize(static_cast<size_t>(h));
    uint64_t key = 0;
    for (int y = 0; y < h; ++y) {
      const uint8_t e = Edges(column[y].mask, y > 0 && column[y].first != column[y - 1].first);
      edges_[y] = e;
      key = key * kRowBase + e;
      if (y >= kCellRows) key -= edges_[y - kCellRows] * kTopWeight;
      // The window's top row has nothing above it in the window.
      if (y >= kCellRows - 1) {
        const int top = y - (kCellRows - 1);
        keys_[top] = key - (edges_[top] & 0x80) * kTopRowWeight;
      }
    }
    int run = 0;
    for (int y = h - 1; y >= 0; --y) {
      if (column[y].other != 0xFF)
        run = 0;
      else if (y + 1 < h && column[y + 1].first == column[y].first)
        ++run;
      else
        run = 1;
      plain_[y] = run;
    }
  }
  // The key of the window from row y.
  uint64_t At(int y) const { return keys_[y]; }
  // Whether the window from row y is all of one colour: no glyph to read.
  bool Plain(int y) const { return plain_[y] >= kCellRows; }

 private:
  std::vector<uint64_t> keys_;
  std::vector<uint8_t> edges_;
  std::vector<int> plain_;  // rows of one colour from each row down
};

// Every cell position that shows a glyph of the font, overlapping or not.
// Only the windows whose edges a glyph may have are matched bit by bit.
std::vector<Match> FindGlyphs(const ScreenBytes& s, const GlyphIndex& index) {
  std::vector<Match> found;
  const int windows = s.height() - kCellRows + 1;
  if (windows <= 0 || s.cols() == 0) return found;
  ColumnEdges here, right;
  here.Compute(s, 0);
  for (int bx = 0; bx < s.cols(); ++bx) {
    const bool wide = bx + 1 < s.cols();
    if (wide) right.Compute(s, bx + 1);
    for (int y = 0; y < windows; ++y) {
      const uint64_t key = here.At(y);
      Match mt;
      if (wide && index.MayFind(2, key * kColumnBase + right.At(y)) &&
          MatchCell(s, index, y, bx, 2, &mt))
        found.push_back(mt);
      if (!here.Plain(y) && index.MayFind(1, key) && MatchCell(s, index, y, bx, 1, &mt))
        found.push_back(mt);
    }
    std::swap(here, right);
  }
  return found;
}

// Orders the matches top to bottom, left to right, and scores each by the
// byte columns of the chain of touching or overlapping matches of the same
// colours it stands in: a glyph among neighbours at the same row is the
// one drawn.
void ScoreByRow(std::vector<Match>* found) {
  std::vector<Match>& f = *found;
  std::sort(f.begin(), f.end(), [](const Match& a, const Match& b) {
    return a.y != b.y ? a.y < b.y : a.bx != b.bx ? a.bx < b.bx : a.width > b.width;
  });
  for (size_t i = 0; i < f.size();) {
    size_t j = i;
    while (j < f.size() && f[j].y == f[i].y) ++j;
    for (size_t k = i; k < j;) {
      size_t end = k + 1;
      int reach = f[k].bx + f[k].width;
      while (end < j && f[end].bx <= reach && SameColours(f[end], f[k])) {
        reach = std::max(reach, f[end].bx + f[end].width);
        ++end;
      }
      const int span = reach - f[k].bx;
      for (size_t q = k; q < end; ++q) f[q].score = span;
      k = end;
    }
    i = j;
  }
}

// Drawn cells never overlap, so of overlapping matches only one is real:
// the best scored, then Chinese before single-byte, then the first in
// reading order (the order ScoreByRow left); stripes come last of all.
// Marks what the chosen cells cover.
std::vector<Match> ChooseCells(const std::vector<Match>& found, Coverage* taken) {
  std::vector<size_t> order(found.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const Match &x = found[a], &y = found[b];
    if (x.glyph->stripes != y.glyph->stripes) return y.glyph->stripes;
    if (x.score != y.score) return x.score > y.score;
    if (x.width != y.width) return x.width > y.width;
    return false;  // already top to bottom, left to right
  });
  std::vector<Match> cells;
  for (size_t idx : order) {
    const Match& mt = found[idx];
    if (!taken->Free(mt)) continue;
    taken->Take(mt);
    cells.push_back(mt);
  }
  return cells;
}

// The runs of text, left to right in each row: a single blank cell of the
// background between two glyphs belongs to the run; a run of stripes alone
// is no text.
std::vector<ScreenText::Run> TextRuns(std::vector<Match> cells, const ScreenBytes& s,
                                      const Coverage& taken) {
  std::sort(cells.begin(), cells.end(),
            [](const Match& a, const Match& b) { return a.y != b.y ? a.y < b.y : a.bx < b.bx; });
  std::vector<ScreenText::Run> runs;
  for (size_t i = 0; i < cells.size();) {
    std::string text = cells[i].glyph->utf8;
    bool all_stripes = cells[i].glyph->stripes;
    size_t j = i + 1;
    int next = cells[i].bx + cells[i].width;
    while (j < cells.size() && cells[j].y == cells[i].y && SameColours(cells[j], cells[i])) {
      const int gap = cells[j].bx - next;
      if (gap > kMaxBlankGap) break;
      bool blank = true;
      for (int bx = next; bx < cells[j].bx && blank; ++bx)
        blank = !taken.Taken(cells[i].y, bx) && s.Uniform(cells[i].y, bx, cells[i].bg);
      if (!blank) break;
      text.append(static_cast<size_t>(gap), ' ');
      text += cells[j].glyph->utf8;
      all_stripes = all_stripes && cells[j].glyph->stripes;
      next = cells[j].bx + cells[j].width;
      ++j;
    }
    if (!all_stripes) runs.push_back({cells[i].y, cells[i].bx + 1, std::move(text)});
    i = j;
  }
  return runs;
}

}  // namespace

ScreenText ReadScreenText() {
  const emu::Machine& m = machine();
  ScreenText text;
  text.width = m.width();
  text.height = m.height();
  text.profile = ProfileOfAdapter(emu::AdapterCode(m.adapter()));
  if (!HanziConstructed()) return text;

  const ScreenBytes s(m);
  std::vector<Match> found = FindGlyphs(s, Index());
  ScoreByRow(&found);
  Coverage taken(s);
  const std::vector<Match> cells = ChooseCells(found, &taken);
  text.runs = TextRuns(cells, s, taken);
  return text;
}

}  // namespace sv
