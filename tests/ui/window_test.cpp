// Framed windows, filled regions and the plane-mask reset.
#include <set>

#include <gtest/gtest.h>

#include "base/screen.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"
#include "ui/window.h"

namespace svtest {
namespace {

// Runs once per adapter, so fixed coordinates must fit the lowest screen; the deepest frame row
// read is 143.
class Windows : public ::testing::TestWithParam<emu::Adapter>, protected RunningSystem {
 protected:
  Windows() : RunningSystem(GetParam()) { PaintWhite(); }
  // A colour as this adapter shows it.
  int Shown(int colour) { return tm.m().planar() ? colour : (colour ? 15 : 0); }
  int Pixel(int x, int y) { return tm.m().Pixel(x, y); }
  // Both corners are included. Comparing the set for equality proves that each expected colour
  // occurs and that no other does.
  std::set<int> Colours(int x0, int y0, int x1, int y1) {
    std::set<int> c;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) c.insert(Pixel(x, y));
    return c;
  }
};

TEST_P(Windows, GivenATitleWhenAWindowOpensThenItHasItsBarAndAFourLineFrameAboveIt) {
  sv::Window w;
  w.Init(160, 60, 320, 80, "标题");
  w.Open();
  EXPECT_EQ(Screen().Lines(), U8(u8"41 39 标题\n"));  // (160 + (320 - 32) / 2) / 8 + 1
  const sv::Wincolor& wc = sv::Window::color[sv::graph_driver.graph_driver];
  // The bar fills rows 41 to 58, just above the separator at 59 and the body at 60.
  EXPECT_EQ(Colours(160, 41, 479, 58), (std::set<int>{Shown(wc.title), Shown(wc.title_bk)}));
  // Colours from the innermost line outwards. The body spans x 160 to 479 and y 60 to 139, so the
  // right side starts at 480 and the bottom at 140, while the top starts at 40 to leave room for
  // the bar.
  const int frame[] = {0, 7, 7, 0};
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Pixel(300, 40 - d), Shown(frame[d]));   // top, above the title bar
    EXPECT_EQ(Pixel(159 - d, 100), Shown(frame[d]));  // left
    EXPECT_EQ(Pixel(480 + d, 100), Shown(frame[d]));  // right
    EXPECT_EQ(Pixel(300, 140 + d), Shown(frame[d]));  // bottom
  }
  EXPECT_EQ(Pixel(300, 59), 0);                       // the separator
  EXPECT_EQ(Pixel(300, 36), 15);                      // nothing beyond the frame
  EXPECT_EQ(Colours(160, 60, 479, 139), std::set<int>{15});  // the body is not painted

  // Close leaves the window on screen and only recolours its bar; a second Open needs no new Init.
  w.Close();
  EXPECT_EQ(Screen().Lines(), U8(u8"41 39 标题\n"));
  EXPECT_EQ(Colours(160, 41, 479, 58), (std::set<int>{0, 15}));  // black on white
  w.Open();
  EXPECT_EQ(Colours(160, 41, 479, 58), (std::set<int>{Shown(wc.title), Shown(wc.title_bk)}));
}

TEST_P(Windows, GivenNoTitleWhenAWindowOpensThenItsFrameIsTightAroundTheBody) {
  sv::Window w;
  w.Init(160, 60, 320, 80, "");
  w.Open();
  const int frame[] = {0, 7, 7, 0};
  for (int d = 0; d < 4; ++d) EXPECT_EQ(Pixel(300, 59 - d), Shown(frame[d])) << d;
  // The outermost frame line is at 59 - 3 = 56, so rows up to 55 must still be white.
  EXPECT_EQ(Colours(150, 30, 490, 55), std::set<int>{15});
  const auto before = tm.m().Frame();
  w.Close();  // no title bar to turn inactive
  EXPECT_EQ(tm.m().Frame(), before);
}

TEST_P(Windows, GivenAWindowWhenClearedAndWrittenThenTheBodyIsFilledAndTextIsLiteralOnTheColumnGrid) {
  sv::Window w;
  // 163 is deliberately off the 8-pixel grid: the fill keeps exact pixels, 163 to 482, while text
  // rounds down to a column, 171 / 8 + 1 = 22.
  w.Init(163, 60, 320, 80, "");
  w.Open();
  w.Clear(1, 9);
  EXPECT_EQ(Colours(163, 60, 482, 139), std::set<int>{Shown(9)});
  // The innermost frame line survives the fill.
  EXPECT_EQ(Pixel(162, 100), 0);
  w.Text(8, 8, 0, 14, "100%d %s");
  EXPECT_EQ(Screen().Lines(), "68 22 100%d %s\n");  // (163 + 8) / 8 + 1
}

TEST_P(Windows, GivenOnePlaneEnabledWhenClearRegThenAllPlanesAreEnabledOnThePlanarAdapters) {
  sv::outportb(0x3C4, 2);
  // Sequencer register 2 is the map mask; 0x08 leaves only plane 3 writable.
  sv::outportb(0x3C5, 0x08);
  sv::ClearReg();
  EXPECT_EQ(tm.m().map_mask(), tm.m().planar() ? 0x0F : 0x08);
  // After colour text, a fill through the graphics services reaches every plane.
  sv::hanzi.PutString(1, 300 % tm.m().height(), 4, 2, "x");
  // Colour 9 over white must clear planes 1 and 2, so a mask still missing either would leave its
  // old bit set.
  sv::ClearBox(0, 10, 7, 20, 1, 9);
  EXPECT_EQ(Pixel(3, 15), Shown(9));
}

INSTANTIATE_TEST_SUITE_P(Adapters, Windows, ::testing::ValuesIn(AllAdapters()),
                         svtest::AdapterParamName);

}  // namespace
}  // namespace svtest
