// Text drawing straight into video memory, on all four adapters.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/hanzi/pattern_font.h"
#include "tests/support/running_system.h"

namespace svtest {
namespace {

class TextDrawing : public ::testing::TestWithParam<emu::Adapter>, protected RunningSystem {
 protected:
  TextDrawing() : RunningSystem(GetParam(), {}) { StartHanzi(dir, PatternFont()); }

  bool Planar() { return tm.m().planar(); }

  // The 18 row bytes of a glyph cell as drawn: byte k (0 or 1) of each row.
  static std::array<unsigned char, 18> EnglishRows(unsigned char ch) {
    std::array<unsigned char, 18> r;
    for (int i = 0; i < 18; ++i) r[i] = sv::Hanzi::FontDot[i][ch];
    return r;
  }
  static std::array<unsigned char, 18> ChineseRows(unsigned char b1, unsigned char b2, int k) {
    unsigned char m[32];
    sv::hanzi.ReadMatrix(static_cast<unsigned char>(b1 - 0xA0), static_cast<unsigned char>(b2 - 0xA0), m);
    std::array<unsigned char, 18> r{};
    for (int i = 0; i < 16; ++i) r[i] = m[i * 2 + k];
    return r;
  }

  // Every pixel of the 8x18 cell at text column `col`, pixel row `y`, shows
  // colour fg where `rows` has a bit and bg elsewhere (two-colour adapters:
  // lit or dark).
  void ExpectCell(int col, int y, const std::array<unsigned char, 18>& rows, int fg, int bg) {
    auto shown = [&](int colour) { return Planar() ? colour : (colour ? 15 : 0); };
    for (int i = 0; i < 18; ++i)
      for (int b = 0; b < 8; ++b) {
        const bool set = rows[i] & (0x80 >> b);
        ASSERT_EQ(tm.m().Pixel((col - 1) * 8 + b, y + i), shown(set ? fg : bg))
            << "column " << col << " cell row " << i << " pixel " << b;
      }
  }
};

TEST_P(TextDrawing, GivenTwoLettersAndACharacterWhenPutAtColumn10ThenEachCellHoldsItsGlyph) {
  sv::hanzi.PutString(10, 40, 6, 5, "ab\xB0\xA1");
  // Two-colour adapters: any colour but 0 is lit on dark.
  const int bg = Planar() ? 5 : 0;
  ExpectCell(10, 40, EnglishRows('a'), 6, bg);
  ExpectCell(11, 40, EnglishRows('b'), 6, bg);
  ExpectCell(12, 40, ChineseRows(0xB0, 0xA1, 0), 6, bg);
  ExpectCell(13, 40, ChineseRows(0xB0, 0xA1, 1), 6, bg);
  // The letter sits in cell rows 2-17, the character in rows 0-15.
  EXPECT_EQ(EnglishRows('a')[0] | EnglishRows('a')[1], 0);
  EXPECT_EQ(ChineseRows(0xB0, 0xA1, 0)[16] | ChineseRows(0xB0, 0xA1, 0)[17], 0);
  // The bytes lie where the adapter's layout puts them.
  EXPECT_EQ(tm.VideoByte(40 + 3, 9, 1), EnglishRows('a')[3]);
  EXPECT_EQ(tm.VideoByte(41 + 3, 12, 1), ChineseRows(0xB0, 0xA1, 1)[4]);
  if (Planar()) {
    EXPECT_EQ(tm.m().map_mask(), 0x08);  // left enabling plane 3
  }
}

TEST_P(TextDrawing, GivenColourPairsWhenTextIsDrawnThenForegroundAndBackgroundFollowThem) {
  struct Pair {
    int c, bc;
  };
  for (Pair p : {Pair{6, 5}, Pair{15, 0}, Pair{0, 15}, Pair{9, 9}, Pair{12, 3}}) {
    SCOPED_TRACE(testing::Message() << p.c << " on " << p.bc);
    sv::hanzi._WriteEnglish(3, 100, static_cast<unsigned char>(p.c), static_cast<unsigned char>(p.bc), 'Q');
    if (Planar()) {
      // Opaque: glyph pixels in c, the rest in bc; c = bc gives a solid cell.
      ExpectCell(3, 100, EnglishRows('Q'), p.c, p.bc);
    } else {
      // bc is not used; c = 0 inverts every row, the blank ones included.
      ExpectCell(3, 100, EnglishRows('Q'), p.c == 0 ? 0 : 1, p.c == 0 ? 1 : 0);
    }
  }
}

TEST_P(TextDrawing, GivenTheBlackAndWhiteWritersWhenDrawingThenTheBackgroundColourIsIgnored) {
  sv::hanzi.GotoXY(4, 3);
  sv::hanzi.SetColor(0);
  sv::hanzi.SetBkColor(4);
  sv::hanzi.WriteChar_BW('Z');
  sv::hanzi.WriteChar_BW(0xB0);
  sv::hanzi.WriteChar_BW(0xA1);
  const int y = 2 * 18 + sv::graph_screen.CharTop;
  ExpectCell(4, y, EnglishRows('Z'), 0, 15);  // black glyph on a white cell
  ExpectCell(5, y, ChineseRows(0xB0, 0xA1, 0), 0, 15);
  EXPECT_EQ(sv::hanzi.pointx, 7u);
  if (Planar()) {
    EXPECT_EQ(tm.m().map_mask(), 0x0F);
  }
  sv::hanzi.SetColor(3);
  sv::hanzi.WriteEnglish_BW(8, 3, 3, 'Z');
  ExpectCell(8, y, EnglishRows('Z'), 15, 0);
}

TEST_P(TextDrawing, GivenLeadBytesWhenWrittenOneByOneThenPairsAreDrawnAndALoneOneDropped) {
  sv::hanzi.GotoXY(5, 1);
  sv::hanzi.SetColor(15);
  sv::hanzi.SetBkColor(0);
  const int top = sv::graph_screen.CharTop;  // row 1: 0, 4, 2, 5
  sv::hanzi.WriteChar(0xB0);
  EXPECT_EQ(sv::hanzi.pointx, 5u);
  sv::hanzi.WriteChar(0xA1);
  EXPECT_EQ(sv::hanzi.pointx, 7u);
  ExpectCell(5, top, ChineseRows(0xB0, 0xA1, 0), 15, 0);
  sv::hanzi.WriteChar(0xB0);
  sv::hanzi.WriteChar('a');  // the waiting 0xB0 is dropped
  EXPECT_EQ(sv::hanzi.pointx, 8u);
  ExpectCell(7, top, EnglishRows('a'), 15, 0);
  // A waiting lead byte pairs wherever the cursor then is.
  sv::hanzi.WriteChar(0xB0);
  sv::hanzi.GotoXY(20, 2);
  sv::hanzi.WriteChar(0xA1);
  ExpectCell(20, top + 18, ChineseRows(0xB0, 0xA1, 0), 15, 0);
  EXPECT_EQ(sv::hanzi.pointy, 2u);
}

TEST_P(TextDrawing, GivenALeadByteLeftWaitingWhenHanziIsResetThenTheNextPairIsDrawnWhole) {
  using Writer = void (sv::Hanzi::*)(unsigned char);
  for (Writer write : {&sv::Hanzi::WriteChar, &sv::Hanzi::WriteChar_BW}) {
    SCOPED_TRACE(write == &sv::Hanzi::WriteChar ? "WriteChar" : "WriteChar_BW");
    (sv::hanzi.*write)(0xB0);
    sv::ResetHanzi();
    EXPECT_FALSE(sv::HanziConstructed());
    StartHanzi(dir, PatternFont());
    sv::hanzi.GotoXY(5, 1);
    sv::hanzi.SetColor(15);
    sv::hanzi.SetBkColor(0);
    (sv::hanzi.*write)(0xB1);
    (sv::hanzi.*write)(0xA1);
    EXPECT_EQ(sv::hanzi.pointx, 7u);
    ExpectCell(5, sv::graph_screen.CharTop, ChineseRows(0xB1, 0xA1, 0), 15, 0);
  }
}

TEST_P(TextDrawing, GivenBytesWithoutAGlyphWhenDrawnThenTheCellsAreBlank) {
  std::array<unsigned char, 18> blank{};
  sv::hanzi.GotoXY(1, 4);
  sv::hanzi.SetColor(15);
  sv::hanzi.SetBkColor(0);
  sv::hanzi.WriteChar(0x85);  // beyond the 128 codes of FontDot
  sv::hanzi.PutString(30, 200 % sv::graph_screen.ScrHigh, 15, 0, "x\xB0");  // a lead byte at the end
  sv::hanzi._WriteChinese(40, 10, 15, 0, 0x80, 0x20);  // no GB2312 pair
  const int y = 3 * 18 + sv::graph_screen.CharTop;
  ExpectCell(1, y, blank, 15, 0);
  ExpectCell(31, 200 % sv::graph_screen.ScrHigh, EnglishRows(' '), 15, 0);  // shown as a space
  ExpectCell(40, 10, blank, 15, 0);
  ExpectCell(41, 10, blank, 15, 0);
  EXPECT_EQ(sv::hanzi.pointx, 2u);
}

TEST_P(TextDrawing, GivenTextBeyondTheScreenWhenDrawnThenNothingIsDrawnThere) {
  const int cols = tm.m().width() / 8;
  const std::vector<uint8_t> before = tm.m().Frame();
  sv::hanzi.PutString(0, 20, 15, 0, "a");                       // column 0
  sv::hanzi.PutString(static_cast<unsigned>(cols + 1), 20, 15, 0, "\xB0\xA1");
  sv::hanzi.PutString(1, static_cast<unsigned>(tm.m().height()), 15, 0, "abc");
  sv::hanzi.WriteEnglish(1, 0, 15, 0, 'a');                     // row 0: above the screen
  EXPECT_EQ(tm.m().Frame(), before);
  // A line cut by the right edge keeps its visible part and does not wrap.
  sv::hanzi.PutString(static_cast<unsigned>(cols), 20, 15, 0, "Ab");
  ExpectCell(cols, 20, EnglishRows('A'), 15, 0);
  std::array<unsigned char, 18> blank{};
  ExpectCell(1, 21, blank, 0, 0);
  // A cell cut by the bottom edge keeps its visible rows.
  sv::hanzi.PutString(2, static_cast<unsigned>(tm.m().height() - 9), 15, 0, "A");
  EXPECT_EQ(tm.m().Pixel(8, tm.m().height() - 1) != 0, (EnglishRows('A')[8] & 0x80) != 0);
}

INSTANTIATE_TEST_SUITE_P(Adapters, TextDrawing, ::testing::ValuesIn(AllAdapters()),
                         svtest::AdapterParamName);

TEST(TextFormatting, GivenFormattedTextWhenLongerThan80BytesThenItIsCut) {
  RunningSystem s(emu::Adapter::Hercules, {});  // 90 columns: room to see a 81st byte
  StartHanzi(s.dir, PatternFont());
  const std::string long_text(100, 'A');
  sv::hanzi.PutString(1, 50, 15, 0, "%s", long_text.c_str());
  auto lit = [&](int col) {
    for (int i = 0; i < 18; ++i)
      if (s.tm.VideoByte(50 + i, col - 1) != 0) return true;
    return false;
  };
  EXPECT_TRUE(lit(80));
  EXPECT_FALSE(lit(81));
  sv::hanzi.GotoXY(1, 10);
  sv::hanzi.SetColor(15);
  sv::hanzi.WriteString("%s", long_text.c_str());
  EXPECT_EQ(sv::hanzi.pointx, 81u);
}

}  // namespace
}  // namespace svtest
