#include "frontend/working_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using svtest::TempDir;

class FillWorkingDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("installed"));
    fs::create_directories(dir.File("work"));
    dir.Write("installed/help.hlp", std::string(100000, 'h'));
    dir.Write("installed/testtext.txt", "$1#0AB^");
  }
  void Fill() { frontend::FillWorkingDirectory(dir.File("work"), dir.File("installed")); }
  // The names in the working directory, sorted.
  std::string Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("work"))) names.insert(e.path().filename());
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
  }
  TempDir dir;
};

TEST_F(FillWorkingDirectory, GivenANewDirectoryThenBothFilesArriveWholeAndALearnersOwnStays) {
  dir.Write("work/testtext.txt", "mine");
  Fill();
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(dir.Read("work/testtext.txt"), "mine");
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

TEST_F(FillWorkingDirectory, GivenAFullDiskWhenCopyingThenNoTruncatedCopyStaysAndTheNextStartCopies) {
  // The copy of help.hlp goes to a disk with no room left.
  const fs::path help = dir.File("work/help.hlp");
  ASSERT_EQ(::symlink("/dev/full", frontend::TempNameFor(help).c_str()), 0);
  Fill();
  EXPECT_EQ(Names(), "testtext.txt ");  // neither a torn help.hlp nor its temporary
  Fill();
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

}  // namespace

namespace {

// Where the records live: XDG_DATA_HOME when absolute, else HOME, else the
// password database's home (HOME unset), else nowhere.
TEST(LearnerDataDirectory, GivenTheEnvironmentAndThePasswordEntryThenTheFirstUsableHomeIsTaken) {
  const struct {
    const char *xdg, *home, *passwd;
    const char* want;  // nullptr: none
  } cases[] = {
      {"/x", "/h", "/p", "/x/sorvan"},
      {"relative", "/h", "/p", "/h/.local/share/sorvan"},
      {"", "/h", "/p", "/h/.local/share/sorvan"},
      {nullptr, nullptr, "/p", "/p/.local/share/sorvan"},
      {nullptr, "", "/p", "/p/.local/share/sorvan"},
      {nullptr, nullptr, nullptr, nullptr},
      {"rel", "", "", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = frontend::LearnerDataDirectory(c.xdg, c.home, c.passwd);
    if (c.want == nullptr)
      EXPECT_FALSE(got.has_value()) << got->string();
    else
      EXPECT_EQ(got.value_or("none"), std::filesystem::path(c.want));
  }
}

}  // namespace
