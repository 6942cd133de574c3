// The pop-up list: scrolling, no wrap-around, literal entries.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "ui/gen_menu.h"

namespace svtest {
namespace {

std::string Repeat(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

class PopUpList : public ::testing::Test, protected RunningSystem {
 protected:
  PopUpList() : RunningSystem(emu::Adapter::Vga) { PaintWhite(); }
  // n entries "user01" .. padded to 20 bytes, as the user list has them.
  void MakeEntries(int n) {
    texts.clear();
    for (int k = 1; k <= n; ++k) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "user%02d%14s", k, "");
      texts.push_back(buf);
    }
    pointers.clear();
    for (const std::string& t : texts) pointers.push_back(t.c_str());
  }
  int Play(const std::string& keys) {
    tm.Type(keys);
    try {
      return list.Play();
    } catch (const sv::KeysExhausted&) {
      return -2;
    }
  }
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  sv::Gen_menu list;
};

TEST_F(PopUpList, GivenThirteenEntriesInTwelveRowsWhenMovingThenTheListScrollsOneRowAtATime) {
  MakeEntries(13);
  list.Init(30, 100, pointers.data(), 13, 12, 20, 0);
  EXPECT_EQ(Play(Repeat("{Down}", 11)), -2);
  EXPECT_EQ(list.id, 11);
  EXPECT_EQ(list.begin, 0);
  EXPECT_EQ(Play("{Down}"), -2);  // past the bottom row: scrolls
  EXPECT_EQ(list.id, 12);
  EXPECT_EQ(list.begin, 1);
  const std::string lines = Screen().Lines();
  EXPECT_EQ(lines.substr(0, lines.find('\n')), "100 30 user02");
  EXPECT_NE(lines.find("298 30 user13\n"), std::string::npos);  // 100 + 11 * 18
  // Eleven steps up from entry 12 reach entry 1, which is the top row while begin is 1.
  EXPECT_EQ(Play(Repeat("{Up}", 11)), -2);  // within the rows: no scrolling
  EXPECT_EQ(list.id, 1);
  EXPECT_EQ(list.begin, 1);
  EXPECT_EQ(Play("{Up}{Up}{Up}{Enter}"), 0);  // scrolls back, then stops at the first
  EXPECT_EQ(list.begin, 0);
}

TEST_F(PopUpList, GivenAPreselectedEntryWhenTheListOpensThenItIsShownInTheBottomRow) {
  MakeEntries(20);
  // Entry 14 in the last of 12 rows makes the first visible entry 14 - 11 = 3. Entry 11 still fits
  // without scrolling, so begin stays 0 below.
  list.Init(30, 100, pointers.data(), 20, 12, 20, 14);
  EXPECT_EQ(list.begin, 3);
  list.Init(30, 100, pointers.data(), 20, 12, 20, 11);
  EXPECT_EQ(list.begin, 0);
  EXPECT_EQ(Play("{Esc}"), -1);
  MakeEntries(20);
  list.Init(30, 100, pointers.data(), 20, 12, 20, 19);
  EXPECT_EQ(Play("{Down}{Enter}"), 19);  // no wrap at the end
}

TEST_F(PopUpList, GivenFewEntriesWhenTheListOpensThenTheOtherRowsStayYellowAndEntriesShowAsTyped) {
  const char* entries[] = {"100%s %d%%  ", "plain name  "};
  list.Init(10, 200, entries, 2, 5, 12, 1);
  EXPECT_EQ(Play("{Up}{Enter}"), 0);
  EXPECT_EQ(Screen().Lines(), "200 10 100%s %d%%\n218 10 plain name\n");
  // Two entries fill y 200 to 235, and the three spare rows run from 200 + 2 * 18 = 236 up to, but
  // not including, 200 + 5 * 18 = 290.
  for (int y = 236; y < 290; ++y) EXPECT_EQ(tm.m().Pixel(100, y), 14) << y;
  EXPECT_EQ(tm.m().Pixel(71, 199), 12);  // the inner frame line on this adapter
  EXPECT_EQ(tm.m().Pixel(70, 198), 12);
  EXPECT_EQ(tm.m().Pixel(69, 197), 12);
}

// PgUp and PgDn move highlight and view a page together, clamped at the
// ends; Home and End go to the ends; a short list only moves the highlight.
TEST_F(PopUpList, GivenALongListWhenPagingThenTheHighlightAndViewMoveAPageAndStopAtTheEnds) {
  MakeEntries(40);
  list.Init(30, 100, pointers.data(), 40, 12, 20, 0);
  const struct {
    const char* keys;
    int id, begin;
  } steps[] = {
      {"{Down}{Down}{PgDn}", 14, 12}, {"{PgDn}", 26, 24}, {"{PgDn}", 38, 28},
      {"{PgDn}", 39, 28},             {"{PgUp}", 27, 16}, {"{PgUp}{PgUp}", 3, 0},
      {"{PgUp}", 0, 0},               {"{End}", 39, 28},  {"{Up}{Home}", 0, 0},
      {"{Home}{End}{End}", 39, 28},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(Play(s.keys), -2) << s.keys;
    EXPECT_EQ(list.id, s.id) << s.keys;
    EXPECT_EQ(list.begin, s.begin) << s.keys;
  }
  // What shows is the view: the last page whole, the last entry highlighted.
  const std::string lines = Screen().Lines();
  EXPECT_EQ(lines.substr(0, lines.find('\n')), "100 30 user29");
  EXPECT_NE(lines.find("298 30 user40\n"), std::string::npos);
  for (int y = 298; y < 298 + 18; ++y) EXPECT_EQ(tm.m().Pixel(300, y), 5) << y;
  EXPECT_EQ(Play("{PgUp}{Enter}"), 27);

  MakeEntries(5);
  list.Init(30, 100, pointers.data(), 5, 12, 20, 2);
  EXPECT_EQ(Play("{PgDn}"), -2);
  EXPECT_EQ(list.id, 4);
  EXPECT_EQ(list.begin, 0);
  EXPECT_EQ(Play("{PgUp}{Enter}"), 0);
}

}  // namespace
}  // namespace svtest
