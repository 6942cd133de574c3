// Reading the screen's text back from its pixels with the built font.
#include <string>

#include <gtest/gtest.h>

#include "frontend/headless/screen_dump.h"
#include "hanzi/hanzi.h"
#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"

namespace svtest {
namespace {

// The read-back matches the glyphs of the built font.
class ScreenDump : public ::testing::TestWithParam<emu::Adapter>, protected RunningSystem {
 protected:
  ScreenDump() : RunningSystem(GetParam()) {}
};

TEST_P(ScreenDump, GivenTextInAnyColourPairWhenReadBackThenEachLineIsAtItsCellTop) {
  sv::setfillstyle(sv::SOLID_FILL, 15);
  sv::bar(0, 0, tm.m().width() - 1, 120);
  sv::setfillstyle(sv::CLOSE_DOT_FILL, 3);
  sv::bar(0, 121, tm.m().width() - 1, tm.m().height() - 1);
  sv::outportb(0x3C4, 2);  // the text writers leave one plane enabled; start clean
  sv::outportb(0x3C5, 0x0F);
  sv::hanzi.PutString(2, 8, 0, 15, "%s", "教程");
  sv::hanzi.PutString(12, 8, 15, 1, "%s", "练习");
  sv::hanzi.PutString(10, 31, 13, 15, "%s", "Sorvan 学 园      V8.0.0");
  sv::hanzi.PutString(5, 61, 14, 5, "%s", "100% done: a-b_c, [x] {y}");
  sv::hanzi.PutString(30, 97, 12, 15, "%s", "【Orlo】");
  sv::hanzi.PutString(3, 150, 15, 0, "%s", "按任意键继续......");
  const std::string expected = "--- screen " + std::to_string(tm.m().width()) + " " +
                               std::to_string(tm.m().height()) + " " +
                               std::to_string(static_cast<int>(GetParam())) + " ---\n" +
                               U8(u8"8 2 教程\n"
                                  u8"8 12 练习\n"
                                  u8"31 10 Sorvan 学 园\n"
                                  u8"31 28 V8.0.0\n"
                                  u8"61 5 100% done: a-b_c, [x] {y}\n"
                                  u8"97 30 【Orlo】\n"
                                  u8"150 3 按任意键继续......\n"
                                  u8"--- end ---\n");
  EXPECT_EQ(tm.Dump(), expected);
}

// Glyphs are found at any pixel row, in the first and the last byte columns,
// whichever of their two colours is the lower, and beside a third colour;
// colours met on one side of a column only are no trouble.
TEST_P(ScreenDump, GivenTextAtAnyRowAndEdgeWhenReadBackThenEachCellIsFoundWhereItIs) {
  PaintWhite();
  const int cols = tm.m().width() / 8;
  sv::setfillstyle(sv::SOLID_FILL, 5);
  sv::bar(0, 80, 9 * 8 - 1, 110);
  sv::bar(50 * 8, 0, 53 * 8 - 1, tm.m().height() - 1);
  sv::hanzi.PutString(1, 1, 14, 1, "%s", "A国");
  sv::hanzi.PutString(cols, 20, 2, 9, "%s", "Z");
  sv::hanzi.PutString(37, 39, 0, 15, "%s", "中文 Ext");
  sv::hanzi.PutString(cols - 1, 60, 15, 0, "%s", "国");
  sv::hanzi.PutString(10, 83, 15, 4, "%s", "边");
  EXPECT_EQ(Screen().Lines(), U8(u8"1 1 A国\n") + "20 " + std::to_string(cols) + " Z\n" +
                                  U8(u8"39 37 中文 Ext\n") + "60 " + std::to_string(cols - 1) +
                                  U8(u8" 国\n83 10 边\n"));
}

TEST_P(ScreenDump, GivenStateInTheServicesWhenTheScreenIsReadThenAllOfItStays) {
  sv::srand(9);
  const int next = sv::rand();
  sv::srand(9);
  sv::setcolor(2);
  tm.Type("{F1}");
  ASSERT_EQ(sv::getch(), 0);  // the scan code is still owed
  const std::string first = tm.Dump();
  EXPECT_EQ(tm.Dump(), first);
  EXPECT_TRUE(tm.m().graphics_mode());
  EXPECT_EQ(tm.DrawingColor(), tm.m().planar() ? 2 : 15);
  EXPECT_EQ(sv::getch(), 0x3B);
  EXPECT_EQ(sv::rand(), next);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ScreenDump, ::testing::ValuesIn(AllAdapters()),
                         svtest::AdapterParamName);

}  // namespace
}  // namespace svtest
