// The ranking file lfb.tmp written by User::List.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/failing_disk.h"
#include "tests/support/running_system.h"
#include "tests/support/user_record.h"
#include "ui/reader.h"
#include "users/user.h"

namespace svtest {
namespace {

using sv::user;

// The ranking's fixed lines, as the first test below spells the whole file.
const std::string kHead =
    "#0━━┳━━━━━━━━━━┳━━━━┳━━━━┳━━━━┳━━━━┳━━━━\r\n"
    "名次┃姓名                ┃字元练习┃单字练习┃词组练习┃综合测试┃自由测试";
const std::string kBetween = "━━╋━━━━━━━━━━╋━━━━╋━━━━╋━━━━╋━━━━╋━━━━";
const std::string kFoot = "━━┻━━━━━━━━━━┻━━━━┻━━━━┻━━━━┻━━━━┻━━━━^";

// The file of these rows, each written out as it must stand.
std::string Table(const std::vector<std::string>& rows) {
  std::string t = kHead;
  for (const std::string& r : rows) t += "\r\n" + kBetween + "\r\n" + r;
  return t + "\r\n" + kFoot;
}

class Ranking : public SystemTest {
 protected:
  // Runs the ranking; the reader it opens waits for a key that never comes.
  std::string List() {
    EXPECT_THROW(user.List(), sv::KeysExhausted);
    return dir.Read("lfb.tmp");
  }
};

TEST_F(Ranking, GivenOneLearnerThenTheTableHasOneRowOfRankOne) {
  dir.Write("user.tst", Rec("LI", 0, 0, 0, 0, 0));
  SetUser("LI", 1, 2, 3, 4, 5);  // newer than the file: saved first
  const std::string expected =
      "#0━━┳━━━━━━━━━━┳━━━━┳━━━━┳━━━━┳━━━━┳━━━━\r\n"
      "名次┃姓名                ┃字元练习┃单字练习┃词组练习┃综合测试┃自由测试\r\n"
      "━━╋━━━━━━━━━━╋━━━━╋━━━━╋━━━━╋━━━━╋━━━━\r\n"
      "   1┃LI                  ┃1       ┃2       ┃3       ┃4       ┃5       \r\n"
      "━━┻━━━━━━━━━━┻━━━━┻━━━━┻━━━━┻━━━━┻━━━━^";
  EXPECT_EQ(List(), expected);
  EXPECT_EQ(dir.Read("user.tst"), Rec("LI", 1, 2, 3, 4, 5));
}

TEST_F(Ranking, GivenEqualRecordsThenTheSelectionExchangeDecidesTheOrder) {
  dir.Write("user.tst", Rec("U1", 1, 0, 0, 5, 0) + Rec("U2", 2, 0, 0, 5, 0) + Rec("U3", 3, 0, 0, 9, 0));
  SetUser("U2", 2, 0, 0, 5, 0);
  EXPECT_EQ(List(), Table({"   1┃U3                  ┃3       ┃0       ┃0       ┃9       ┃0       ",
                           "   2┃U2                  ┃2       ┃0       ┃0       ┃5       ┃0       ",
                           "   3┃U1                  ┃1       ┃0       ┃0       ┃5       ┃0       "}));
}

TEST_F(Ranking, GivenOddNamesThenTheyAreWrittenLiterallyAndTheColumnsStayAligned) {
  // A negative record ranks below zero (values compare as signed words).
  dir.Write("user.tst", Rec("%s%d%n", 0, 0, 0, -1, 0) + Rec("张三", 0, 0, 0, 0, 0) +
                            Rec("Q", 0, 0, 0, 300, 0));
  SetUser("Q", 0, 0, 0, 300, 0);
  const std::string t = List();
  EXPECT_EQ(t, Table({"   1┃Q                   ┃0       ┃0       ┃0       ┃300     ┃0       ",
                      "   2┃张三                ┃0       ┃0       ┃0       ┃0       ┃0       ",
                      "   3┃%s%d%n              ┃0       ┃0       ┃0       ┃-1      ┃0       "}));
  EXPECT_NE(t.find("   3┃%s%d%n              ┃"), std::string::npos);
  // Every line of the table is 76 bytes.
  std::string body = t.substr(2, t.size() - 3);
  size_t start = 0;
  for (;;) {
    const size_t end = body.find("\r\n", start);
    const std::string line = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
    EXPECT_EQ(line.size(), 76u) << line;
    if (end == std::string::npos) break;
    start = end + 2;
  }
}

TEST_F(Ranking, GivenNamesWithTheEndMarkOrControlBytesThenEveryLearnerIsShownInWholeRows) {
  const std::string registry = Rec("A^B", 0, 0, 0, 30, 0) + Rec("C\rD\nE", 0, 0, 0, 20, 0) +
                               Rec("\x01\x1F\tX", 0, 0, 0, 10, 0) + Rec("LAST", 0, 0, 0, 0, 0);
  dir.Write("user.tst", registry);
  SetUser("LAST");
  const std::string t = List();
  EXPECT_EQ(t, Table({"   1┃A?B                 ┃0       ┃0       ┃0       ┃30      ┃0       ",
                      "   2┃C.D.E               ┃0       ┃0       ┃0       ┃20      ┃0       ",
                      "   3┃...X                ┃0       ┃0       ┃0       ┃10      ┃0       ",
                      "   4┃LAST                ┃0       ┃0       ┃0       ┃0       ┃0       "}));
  // The reader holds the whole table, down to the last learner.
  const char* shown = reinterpret_cast<const char*>(sv::Reader::text_buff);
  EXPECT_EQ(std::string(shown, std::strchr(shown, '^') + 1), t.substr(2));
  EXPECT_EQ(dir.Read("user.tst"), registry);  // the names as they were typed
}

// A key host that gives the disk room again when the learner answers the
// retry prompt.
class RoomOnKey : public emu::MachineHost {
 public:
  explicit RoomOnKey(emu::Machine& m) : m_(m) {}
  void WaitForKey() override {
    if (++waits > 1) throw sv::KeysExhausted{};  // the reader's wait
    svtest::FailWritesAfter(-1);
    m_.PushKey({'x', 0x2D});
  }
  int waits = 0;

 private:
  emu::Machine& m_;
};

TEST_F(Ranking, GivenAFullDiskWhileWritingTheTableThenItAsksToRetryAndShowsItWhole) {
  dir.Write("user.tst", Rec("U1", 0, 0, 0, 5, 0) + Rec("U2", 0, 0, 0, 9, 0));
  SetUser("U1", 0, 0, 0, 5, 0);
  user.Save();
  svtest::FailWritesAfter(200);  // the ranking's table is cut short
  RoomOnKey host(tm.m());
  tm.m().set_host(&host);
  EXPECT_THROW(user.List(), sv::KeysExhausted);
  tm.m().set_host(nullptr);
  EXPECT_EQ(Console(), "Error: Write protect of diskette!\nPress any key to retry!");
  const std::string t = Table({"   1┃U2                  ┃0       ┃0       ┃0       ┃9       ┃0       ",
                               "   2┃U1                  ┃0       ┃0       ┃0       ┃5       ┃0       "});
  EXPECT_EQ(dir.Read("lfb.tmp"), t);
  const char* shown = reinterpret_cast<const char*>(sv::Reader::text_buff);
  EXPECT_EQ(std::string(shown, std::strchr(shown, '^') + 1), t.substr(2));
}

}  // namespace
}  // namespace svtest
