// The run-wide reset: what one run leaves behind, the next run does not find.
#include <gtest/gtest.h>

#include <string>

#include "engine/ssorvan.h"
#include "platform/platform.h"
#include "tests/support/key_feed.h"
#include "tests/support/running_system.h"
#include "tests/support/utf8.h"
#include "typing_test/testfree.h"

namespace svtest {
namespace {

// The free test as the command loop opens it, the composer on its line,
// until the keys run out. Characters are typed as their two GB2312 bytes.
void FreeTestUntilTheKeysRunOut(RunningSystem& run, const std::string& bytes) {
  KeyFeed keys(run.tm);
  sv::InitSorvan();
  sv::SetSorvanColor(0, 15);
  keys.AddEachByte(bytes);
  EXPECT_THROW(sv::Testfree().Play(), sv::KeysExhausted);
}

TEST(FreshRun, GivenARunEndedBetweenTheTwoBytesOfACharacterWhenTheNextTypesOneThenItIsDrawnRight) {
  const std::string zhong = "中";  // GB2312
  {
    // The echo holds the first byte back for its partner, which never comes.
    RunningSystem last(emu::Adapter::Vga, kAllBuiltData);
    FreeTestUntilTheKeysRunOut(last, zhong.substr(0, 1));
  }
  RunningSystem next(emu::Adapter::Vga, kAllBuiltData);  // from the run-wide reset on
  FreeTestUntilTheKeysRunOut(next, zhong);
  EXPECT_TRUE(next.Screen().Has(U8(u8"中"))) << next.Screen().dump();
}

}  // namespace
}  // namespace svtest
