// The ranking file lfb.tmp written by User::List.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/running_system.h"
#include "tests/support/user_record.h"
#include "users/user.h"

namespace svtest {
namespace {

using sv::user;

// The table as the ranking writes it, built from its line formats.
std::string Table(const std::vector<std::string>& rows) {
  const char* b2 = "━━";
  const char* b10 = "━━━━━━━━━━";
  const char* b4 = "━━━━";
  char line[200];
  std::string t = "#0";
  std::snprintf(line, sizeof line, "%-4s┳%-20s┳%-8s┳%-8s┳%-8s┳%-8s┳%-8s", b2, b10, b4, b4, b4, b4, b4);
  t += line;
  std::snprintf(line, sizeof line, "%-4s┃%-20s┃%-8s┃%-8s┃%-8s┃%-8s┃%-8s", "名次", "姓名",
                "字元练习", "单字练习", "词组练习", "综合测试", "自由测试");
  t += std::string("\r\n") + line;
  for (const std::string& r : rows) {
    std::snprintf(line, sizeof line, "%-4s╋%-20s╋%-8s╋%-8s╋%-8s╋%-8s╋%-8s", b2, b10, b4, b4, b4, b4, b4);
    t += std::string("\r\n") + line + "\r\n" + r;
  }
  std::snprintf(line, sizeof line, "%-4s┻%-20s┻%-8s┻%-8s┻%-8s┻%-8s┻%-8s", b2, b10, b4, b4, b4, b4, b4);
  return t + "\r\n" + line + "^";
}

std::string Row(int rank, const std::string& name, int a, int b, int c, int d, int e) {
  char line[200];
  std::snprintf(line, sizeof line, "%4d┃%-20s┃%-8d┃%-8d┃%-8d┃%-8d┃%-8d", rank, name.c_str(), a, b,
                c, d, e);
  return line;
}

class RankingTest : public SystemTest {
 protected:
  // Runs the ranking; the reader it opens waits for a key that never comes.
  std::string List() {
    EXPECT_THROW(user.List(), sv::KeysExhausted);
    return dir.Read("lfb.tmp");
  }
};

TEST_F(RankingTest, GivenOneLearner_ThenTheTableHasOneRowOfRankOne) {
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

TEST_F(RankingTest, GivenEqualRecords_ThenTheSelectionExchangeDecidesTheOrder) {
  dir.Write("user.tst", Rec("U1", 1, 0, 0, 5, 0) + Rec("U2", 2, 0, 0, 5, 0) + Rec("U3", 3, 0, 0, 9, 0));
  SetUser("U2", 2, 0, 0, 5, 0);
  EXPECT_EQ(List(), Table({Row(1, "U3                  ", 3, 0, 0, 9, 0),
                           Row(2, "U2                  ", 2, 0, 0, 5, 0),
                           Row(3, "U1                  ", 1, 0, 0, 5, 0)}));
}

TEST_F(RankingTest, GivenOddNames_ThenTheyAreWrittenLiterallyAndTheColumnsStayAligned) {
  // A negative record ranks below zero (values compare as signed words).
  dir.Write("user.tst", Rec("%s%d%n", 0, 0, 0, -1, 0) + Rec("张三", 0, 0, 0, 0, 0) +
                            Rec("Q", 0, 0, 0, 300, 0));
  SetUser("Q", 0, 0, 0, 300, 0);
  const std::string t = List();
  EXPECT_EQ(t, Table({Row(1, "Q                   ", 0, 0, 0, 300, 0),
                      Row(2, "张三                ", 0, 0, 0, 0, 0),
                      Row(3, "%s%d%n              ", 0, 0, 0, -1, 0)}));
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

}  // namespace
}  // namespace svtest
