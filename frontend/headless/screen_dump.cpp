// Screen read-back: finds the font's glyphs in the pixels of the screen.
#include "frontend/headless/screen_dump.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"

namespace frontend {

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
        for (int i = 0; i < kCellRows; ++i) g.rows[i] = sv::Hanzi::FontDot[i][code];
        if (printable)
          g.utf8 = std::string(1, static_cast<char>(code));
        else if (code < 0x20)
          g.utf8 = kLowCodes[code];
        else
          g.utf8 = "\xE2\x95\x9F";  // code 127: a frame piece
        Add(g, &single_);
      }

    iconv_t cd = iconv_open("UTF-8", "GB2312");
    for (int qu = 1; qu <= 87; ++qu) {
      if (qu >= 10 && qu <= 15) continue;
      for (int wei = 1; wei <= 94; ++wei) {
        Glyph g;
        g.width = 2;
        sv::hanzi.ReadMatrix(static_cast<unsigned char>(qu), static_cast<unsigned char>(wei), g.rows.data());
        char in[2] = {static_cast<char>(0xA0 + qu), static_cast<char>(0xA0 + wei)};
        char out[8];
        char* inp = in;
        char* outp = out;
        size_t in_left = 2, out_left = sizeof out;
        if (cd != reinterpret_cast<iconv_t>(-1)) {
          iconv(cd, nullptr, nullptr, nullptr, nullptr);
          if (iconv(cd, &inp, &in_left, &outp, &out_left) == static_cast<size_t>(-1)) continue;
          g.utf8.assign(out, sizeof out - out_left);
        } else {
          g.utf8 = "?";
        }
        Add(g, &wide_);
      }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }

  // The glyph drawn with exactly these bits, or nullptr.
  const Glyph* Find(int width, const uint8_t* rows) const {
    const auto& map = width == 1 ? single_ : wide_;
    auto it = map.find(Hash(rows, static_cast<size_t>(kCellRows * width)));
    if (it == map.end()) return nullptr;
    const Glyph& g = glyphs_[it->second];
    return std::memcmp(g.rows.data(), rows, static_cast<size_t>(kCellRows * width)) == 0 ? &g : nullptr;
  }

 private:
  void Add(const Glyph& g, std::unordered_map<uint64_t, size_t>* map) {
    const size_t n = static_cast<size_t>(kCellRows * g.width);
    bool blank = true;
    for (size_t i = 0; i < n; ++i) blank = blank && g.rows[i] == 0;
    if (blank) return;  // a blank cell shows nothing to match
    const uint64_t h = Hash(g.rows.data(), n);
    if (map->count(h)) return;  // the first of equal-looking glyphs stands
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
    (*map)[h] = glyphs_.size() - 1;
  }

  std::vector<Glyph> glyphs_;
  std::unordered_map<uint64_t, size_t> single_;
  std::unordered_map<uint64_t, size_t> wide_;
};

GlyphIndex& Index() {
  static GlyphIndex index;
  static unsigned built_for = 0;
  if (built_for != sv::HanziGeneration()) {
    index.Build();
    built_for = sv::HanziGeneration();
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
  ScreenBytes(const pcm::Machine& m) : width_(m.width()), height_(m.height()), cols_(m.width() / 8) {
    const std::vector<uint8_t> frame = m.Frame();
    bytes_.resize(static_cast<size_t>(height_) * cols_);
    for (int y = 0; y < height_; ++y)
      for (int bx = 0; bx < cols_; ++bx) {
        ByteColours& b = bytes_[static_cast<size_t>(y) * cols_ + bx];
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
  const ByteColours& At(int y, int bx) const { return bytes_[static_cast<size_t>(y) * cols_ + bx]; }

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
  if (const Glyph* g = index.Find(width, bits)) {
    *out = {y, bx, width, a, b, g};
    return true;
  }
  for (int i = 0; i < n; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
  if (const Glyph* g = index.Find(width, bits)) {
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

// Every cell position that shows a glyph of the font, overlapping or not.
std::vector<Match> FindGlyphs(const ScreenBytes& s, const GlyphIndex& index) {
  std::vector<Match> found;
  for (int y = 0; y + kCellRows <= s.height(); ++y)
    for (int bx = 0; bx < s.cols(); ++bx) {
      Match mt;
      if (bx + 1 < s.cols() && MatchCell(s, index, y, bx, 2, &mt)) found.push_back(mt);
      if (MatchCell(s, index, y, bx, 1, &mt)) found.push_back(mt);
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

// The "Y X TEXT" lines of the runs of text, left to right in each row: a
// single blank cell of the background between two glyphs belongs to the
// run; a run of stripes alone is no text.
std::string TextRuns(std::vector<Match> cells, const ScreenBytes& s, const Coverage& taken) {
  std::sort(cells.begin(), cells.end(),
            [](const Match& a, const Match& b) { return a.y != b.y ? a.y < b.y : a.bx < b.bx; });
  std::string out;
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
    if (!all_stripes)
      out += std::to_string(cells[i].y) + " " + std::to_string(cells[i].bx + 1) + " " + text + "\n";
    i = j;
  }
  return out;
}

}  // namespace

std::string DumpScreen() {
  const pcm::Machine& m = sv::machine();
  std::string out = "--- screen " + std::to_string(m.width()) + " " + std::to_string(m.height()) + " " +
                    std::to_string(sv::ProfileOfAdapter(pcm::AdapterCode(m.adapter()))) + " ---\n";
  if (!sv::HanziConstructed()) return out + "--- end ---\n";

  const ScreenBytes s(m);
  std::vector<Match> found = FindGlyphs(s, Index());
  ScoreByRow(&found);
  Coverage taken(s);
  const std::vector<Match> cells = ChooseCells(found, &taken);
  return out + TextRuns(cells, s, taken) + "--- end ---\n";
}

}  // namespace frontend
