// Where the page goes: standard output for --out=-, a page replaced whole
// through a file of a unique name, a target that is no regular file
// refused and left as it was, a link planted beside it never followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "report/report.h"
#include "tests/support/test_machine.h"

namespace {

class ReportOut : public ::testing::Test {
 protected:
  void SetUp() override { sv::SetDataDirectory(SORVAN_DATA_BUILD_DIR); }

  // The scratch directory starts without a history, so the page is the one for no runs; tests vary
  // only the target.
  int Write(const std::string& out) {
    report::ReportPlaces places;
    places.working_dir = dir.path();
    places.install_data_dir = SORVAN_DATA_BUILD_DIR;
    places.out_path = out;
    return report::WriteReport({}, places);
  }

  svtest::TempDir dir;
};

TEST_F(ReportOut, GivenADashThenThePageGoesToStandardOutputAndTheWordsToStandardError) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = Write(report::kStandardOutput);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  // A backward search from position 0 can match only at the very start, so any word printed ahead
  // of the page fails this.
  EXPECT_EQ(out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(err.find("no history yet"), std::string::npos) << err;
  EXPECT_FALSE(svtest::ReadFile(dir.File("-")).size());
}

TEST_F(ReportOut, GivenATargetThatIsNoRegularFileThenItIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.File("device").c_str()), 0);
  // A pipe, a link that leads to a device and, through ".", the scratch directory itself.
  for (const char* name : {"fifo", "device", "."}) {
    SCOPED_TRACE(name);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Write(dir.File(name)), 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("not a regular file"), std::string::npos);
  }
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // lstat looks at the link itself; stat would follow it to the device, and S_ISLNK would fail
  // even for an untouched link.
  ASSERT_EQ(::lstat(dir.File("device").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ReportOut, GivenALinkPlantedWhereTheOldTemporaryWentThenThePageIsReplacedWholeByTheUmask) {
  dir.Write("victim", "someone else's");
  dir.Write("report.html", "old page");
  // A writer that opened this fixed name would follow the link and put its page into victim.
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("report.html.tmp").c_str()), 0);
  // The mask belongs to the whole process, so it is put back before a failed check can leave the
  // test. A file created with 0666 under 002 ends as 0664; one left with the 0600 that mkstemp
  // gives would fail the last check.
  const mode_t old = ::umask(002);
  ::testing::internal::CaptureStdout();
  const int status = Write(dir.File("report.html"));
  ::testing::internal::GetCapturedStdout();
  ::umask(old);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.Read("victim"), "someone else's");
  EXPECT_EQ(dir.Read("report.html").rfind("<!DOCTYPE html>", 0), 0u);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("report.html").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
}

TEST(ReportOutOptions, GivenOpenWithTheDashThenItIsRefused) {
  const char* argv[] = {"report", "--out=-", "--open"};
  EXPECT_NE(report::ParseReportOptions(3, argv).error, "");
  // Without --open the dash parses, so the refusal above comes from the pair.
  const char* plain[] = {"report", "--out=-"};
  EXPECT_EQ(report::ParseReportOptions(2, plain).error, "");
}

}  // namespace
