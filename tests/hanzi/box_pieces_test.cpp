// The box-drawing pieces of zone 9 in the built font fill their whole 16-wide
// cell, so the ranking's table is drawn with lines that join.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The 16 rows of a glyph, '#' for a set pixel.
std::vector<std::string> Picture(const std::string& font, int qu, int wei) {
  // The font has a 55-byte header, then 94 glyphs per zone at 32 bytes each, with zone and
  // position both counted from 1. Glyph 9/5 starts at 55 + (8 * 94 + 4) * 32 = 24247.
  const size_t at = 55 + ((qu - 1) * 94 + wei - 1) * 32;
  std::vector<std::string> rows;
  for (int r = 0; r < 16; ++r) {
    // Each row is two bytes, left half first. The casts to unsigned char keep a byte of 0x80 or
    // more from sign-extending into the other half.
    const unsigned bits = static_cast<unsigned char>(font[at + r * 2]) << 8 |
                          static_cast<unsigned char>(font[at + r * 2 + 1]);
    std::string row;
    for (int c = 0; c < 16; ++c) row += (bits & (0x8000u >> c)) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Rows(const std::string& top, const std::string& line,
                              const std::string& bottom) {
  // 7 + 2 + 7 makes 16 rows, so the horizontal line lies in rows 7 and 8.
  std::vector<std::string> rows(7, top);
  rows.push_back(line);
  rows.push_back(line);
  rows.insert(rows.end(), 7, bottom);
  return rows;
}

TEST(BoxPieces, GivenTheBuiltFontThenLinesReachTheCellEdgesAndCornersJoin) {
  std::ifstream in(std::string(SORVAN_DATA_BUILD_DIR) + "/R-IDOZI.dat", std::ios::binary);
  ASSERT_TRUE(in) << "R-IDOZI.dat not built";
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Zone 9 ends at byte 27126, so this size lets Picture index every glyph of the zone without a
  // bounds check.
  ASSERT_GT(font.size(), 55u + 9 * 94 * 32);

  const std::string blank(16, '.'), full(16, '#');
  // The stroke takes columns 7 and 8. The corners' horizontal arms start or end on those same
  // columns, which is what makes them join.
  const std::string heavy_stroke = ".......##.......";
  const struct {
    const char* name;  // GB2312 code and Unicode name
    int wei;           // in zone 9
    std::vector<std::string> rows;
  } pieces[] = {
      {"A9A5 heavy horizontal", 0xA5 - 0xA0, Rows(blank, full, blank)},
      {"A9A7 heavy vertical", 0xA7 - 0xA0, Rows(heavy_stroke, heavy_stroke, heavy_stroke)},
      {"A9B3 heavy down and right", 0xB3 - 0xA0, Rows(blank, ".......#########", heavy_stroke)},
      {"A9BF heavy up and left", 0xBF - 0xA0, Rows(heavy_stroke, "#########.......", blank)},
      {"A9EF heavy cross", 0xEF - 0xA0, Rows(heavy_stroke, full, heavy_stroke)},
      {"A9AC light quadruple dash", 0xAC - 0xA0, [] {
         std::vector<std::string> r(16, std::string(16, '.'));
         // The dash is one row thick, so Rows, which doubles its middle line, cannot build it.
         // Column 15 is blank and column 0 set, so the alternation carries on into the next cell.
         r[7] = "#.#.#.#.#.#.#.#.";
         return r;
       }()},
  };
  for (const auto& p : pieces) {
    const std::vector<std::string> got = Picture(font, 9, p.wei);
    std::string drawn;
    for (const std::string& row : got) drawn += "\n" + row;
    EXPECT_EQ(got, p.rows) << p.name << ":" << drawn;
  }
}

}  // namespace
