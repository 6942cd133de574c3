#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

namespace {

using emu::Adapter;
using svtest::TestMachine;

class Graphics : public ::testing::TestWithParam<Adapter> {};

int MaxColor(const TestMachine& t) { return const_cast<TestMachine&>(t).m().planar() ? 15 : 1; }
uint8_t Shown(int color) { return color ? 15 : 0; }  // as a two-colour adapter shows it

TEST_P(Graphics, GivenInitgraphThenModeDetectedScreenClearAndWhiteIsDefault) {
  TestMachine t(GetParam());
  int driver = -1, mode = -1;
  sv::detectgraph(&driver, &mode);
  EXPECT_EQ(driver, emu::AdapterCode(GetParam()));
  EXPECT_TRUE(t.m().graphics_mode());
  EXPECT_EQ(t.DrawingColor(), Shown(MaxColor(t)));
  sv::closegraph();
  EXPECT_FALSE(t.m().graphics_mode());
}

TEST_P(Graphics, GivenLineAndRectangleWhenDrawnThenEndPointsIncludedAndOnePixelWide) {
  TestMachine t(GetParam());
  sv::setcolor(MaxColor(t));
  sv::line(10, 20, 13, 20);
  for (int x = 9; x <= 14; ++x) EXPECT_EQ(t.m().Pixel(x, 20) != 0, x >= 10 && x <= 13) << x;
  EXPECT_EQ(t.m().Pixel(11, 19), 0);
  EXPECT_EQ(t.m().Pixel(11, 21), 0);
  sv::line(40, 40, 43, 49);  // steep: every row has its pixel
  for (int y = 40; y <= 49; ++y) {
    int lit = 0;
    for (int x = 38; x <= 45; ++x) lit += t.m().Pixel(x, y) != 0;
    EXPECT_EQ(lit, 1) << y;
  }
  sv::rectangle(100, 50, 104, 53);
  for (int y = 49; y <= 54; ++y) {
    for (int x = 99; x <= 105; ++x) {
      const bool edge = (x == 100 || x == 104) && y >= 50 && y <= 53;
      const bool side = (y == 50 || y == 53) && x >= 100 && x <= 104;
      EXPECT_EQ(t.m().Pixel(x, y) != 0, edge || side) << x << "," << y;
    }
  }
}

TEST_P(Graphics, GivenCloseDotFillWhenBarDrawnThenPatternAlignedToScreenAndCornersIncluded) {
  TestMachine t(GetParam());
  const uint8_t rows[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
  const int c = MaxColor(t) == 15 ? 14 : 1;
  sv::setfillstyle(sv::SOLID_FILL, MaxColor(t));
  sv::bar(0, 0, 40, 40);  // pixels that the pattern leaves out must become 0
  sv::setfillstyle(sv::CLOSE_DOT_FILL, c);
  sv::bar(3, 5, 20, 17);
  for (int y = 0; y <= 40; ++y) {
    for (int x = 0; x <= 40; ++x) {
      const bool inside = x >= 3 && x <= 20 && y >= 5 && y <= 17;
      uint8_t want = Shown(MaxColor(t));
      if (inside) want = (rows[y & 7] & (0x80 >> (x & 7))) ? c : 0;
      if (!t.m().planar() && want) want = 15;
      ASSERT_EQ(t.m().Pixel(x, y), want) << x << "," << y;
    }
  }
  // Solid: every corner of the bar is filled.
  sv::setfillstyle(sv::SOLID_FILL, c);
  sv::bar(60, 10, 70, 12);
  for (auto [x, y] : {std::pair{60, 10}, {70, 10}, {60, 12}, {70, 12}}) EXPECT_NE(t.m().Pixel(x, y), 0);
  EXPECT_EQ(t.m().Pixel(71, 12), 0);
  EXPECT_EQ(t.m().Pixel(60, 13), 0);
}

TEST_P(Graphics, GivenSavedRectangleWhenPutBackThenEveryPixelComesBackUnchanged) {
  TestMachine t(GetParam());
  std::srand(7);
  const int left = 5, top = 3, right = 173, bottom = 90;
  for (int y = top - 1; y <= bottom + 1; ++y)
    for (int x = left - 1; x <= right + 1; ++x) t.m().SetPixel(x, y, std::rand() & MaxColor(t));
  const std::vector<uint8_t> before = t.m().Frame();

  std::vector<unsigned char> image(sv::imagesize(left, top, right, bottom));
  sv::getimage(left, top, right, bottom, image.data());
  sv::setfillstyle(sv::SOLID_FILL, 0);
  sv::bar(left, top, right, bottom);
  sv::putimage(left, top, image.data(), sv::COPY_PUT);
  EXPECT_EQ(t.m().Frame(), before);

  // Put somewhere else (not byte-aligned): the same picture, shifted.
  sv::putimage(201, 101, image.data(), sv::COPY_PUT);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      ASSERT_EQ(t.m().Pixel(x - left + 201, y - top + 101), t.m().Pixel(x, y)) << x << "," << y;
}

TEST_P(Graphics, GivenMenuSaveUnderThenItsImageSizeHoldsTheLargestPullDown) {
  TestMachine t(GetParam());
  const unsigned menu = sv::imagesize(0, 0, 160, 180);
  EXPECT_GE(menu, sv::imagesize(0, 0, 161, 127));  // 162 x 128 pixels
  // The header, then 181 rows of 21 bytes, on each of the four planes.
  EXPECT_EQ(menu, t.m().planar() ? 15210u : 3807u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, Graphics,
                         ::testing::ValuesIn(svtest::AllAdapters()),
                         svtest::AdapterParamName);

class PlanarGraphics : public ::testing::TestWithParam<Adapter> {};

// Graphics drawn while a text routine left the Map Mask at one plane reach
// only that plane, as on the card.
TEST_P(PlanarGraphics, GivenMaskLeftOnOnePlaneWhenDrawingThenOnlyThatPlaneIsWritten) {
  TestMachine t(GetParam());
  sv::setfillstyle(sv::SOLID_FILL, 6);
  sv::bar(0, 0, 15, 3);
  sv::outportb(0x3C4, 2);
  sv::outportb(0x3C5, 0x08);
  sv::setfillstyle(sv::SOLID_FILL, 15);
  sv::bar(0, 0, 7, 3);
  sv::pokeb(0xA000, 1, 0xFF);  // byte column 1 of row 0
  EXPECT_EQ(t.m().Pixel(0, 0), 14);
  EXPECT_EQ(t.m().Pixel(9, 0), 14);
  EXPECT_EQ(t.m().Pixel(9, 1), 6);
  EXPECT_EQ(t.m().PlaneByte(0, 0), 0x00);
  EXPECT_EQ(t.m().PeekB(0xA000, 1), 0x00);  // plane 0 read
  // Once every plane is enabled again, colours come out right.
  sv::outportb(0x3C5, 0x0F);
  sv::bar(0, 0, 7, 3);
  EXPECT_EQ(t.m().Pixel(0, 0), 15);
}

// A saved image is written back plane by plane by the driver itself: the
// pull-down menu is restored whole right after text left the mask on plane 3.
TEST_P(PlanarGraphics, GivenMaskLeftOnOnePlaneWhenImagePutBackThenAllPlanesRestoredAndMaskKept) {
  TestMachine t(GetParam());
  sv::setfillstyle(sv::SOLID_FILL, 6);
  sv::bar(0, 0, 31, 7);
  std::vector<unsigned char> image(sv::imagesize(0, 0, 31, 7));
  sv::getimage(0, 0, 31, 7, image.data());
  sv::setfillstyle(sv::SOLID_FILL, 9);
  sv::bar(0, 0, 31, 7);
  sv::outportb(0x3C4, 2);
  sv::outportb(0x3C5, 0x08);
  sv::putimage(0, 0, image.data(), sv::COPY_PUT);
  EXPECT_EQ(t.m().Pixel(0, 0), 6);
  EXPECT_EQ(t.m().Pixel(31, 7), 6);
  EXPECT_EQ(t.m().map_mask(), 0x08);
}

class TwoColourGraphics : public ::testing::TestWithParam<Adapter> {};

// Every colour but 0 is lit on the two-colour adapters, even ones: the pop-up
// list's yellow (14) area shows lit, not dark.
TEST_P(TwoColourGraphics, GivenAnyNonZeroColourWhenDrawnThenLitAndZeroDark) {
  TestMachine t(GetParam());
  for (int color : {1, 2, 10, 14, 15}) {
    sv::setfillstyle(sv::SOLID_FILL, color);
    sv::bar(0, 0, 7, 1);
    EXPECT_EQ(t.m().Pixel(3, 1), 15) << color;
    sv::setcolor(color);
    sv::line(0, 5, 7, 5);
    EXPECT_EQ(t.m().Pixel(7, 5), 15) << color;
    sv::setfillstyle(sv::SOLID_FILL, 0);
    sv::bar(0, 0, 7, 5);
    EXPECT_EQ(t.m().Pixel(3, 1), 0) << color;
  }
}

INSTANTIATE_TEST_SUITE_P(CgaHercules, TwoColourGraphics,
                         ::testing::Values(Adapter::Cga, Adapter::Hercules),
                         svtest::AdapterParamName);

INSTANTIATE_TEST_SUITE_P(EgaVga, PlanarGraphics, ::testing::Values(Adapter::Ega, Adapter::Vga),
                         svtest::AdapterParamName);

}  // namespace
