/*
 * Plays program starts against a scratch folder pair, installed and work, and checks what lands on
 * disk, what goes to standard error and what is returned for the learner's screen. A test lays
 * files in work, calls Fill() for one start, and may call Upgrade() and Fill() again for a later
 * one. What the first call leaves in work is the state the second one judges by, so the order of
 * these steps is the scenario itself. A separate table test covers the choice of the learner's
 * data directory.
 */
#include "frontend/working_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using svtest::TempDir;

class FillWorkingDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.File("installed"));
    fs::create_directories(dir.File("work"));
    // At 100000 bytes this is far over the 4096-byte limit the full-disk test sets, while the 7
    // bytes of testtext.txt fit under it.
    dir.Write("installed/help.hlp", std::string(100000, 'h'));
    dir.Write("installed/testtext.txt", "$1#0AB^");
  }
  // Fills the working directory; what it said on standard error. What it
  // has for the learner's screen goes to `shown`.
  std::string Fill() {
    ::testing::internal::CaptureStderr();
    // Each call overwrites `shown`, so a test that starts twice sees only the messages of the
    // latest start.
    shown = frontend::FillWorkingDirectory(dir.File("work"), dir.File("installed"));
    return ::testing::internal::GetCapturedStderr();
  }
  // The names in the working directory, sorted, the record of what was
  // installed left out.
  std::string Names() const {
    // Directory iteration has no fixed order; the set sorts the names so that they can be compared
    // as one string. A leftover temporary would appear here too, so an exact match also proves
    // that nothing else was left behind.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.File("work")))
      if (e.path().filename() != frontend::kInstalledRecord) names.insert(e.path().filename());
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
  }
  // A new version installed: both files changed.
  void Upgrade() {
    dir.Write("installed/help.hlp", "new tutorial");
    // The new text is 7 bytes like the old one, so a comparison of sizes alone would miss this
    // change.
    dir.Write("installed/testtext.txt", "$1#0CD^");
  }
  TempDir dir;
  std::vector<std::string> shown;
};

TEST_F(FillWorkingDirectory, GivenANewDirectoryThenBothFilesArriveWhole) {
  EXPECT_EQ(Fill(), "");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(dir.Read("work/testtext.txt"), dir.Read("installed/testtext.txt"));
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

TEST_F(FillWorkingDirectory, GivenANewDirectoryWithALearnersOwnCopyThenItStaysAndTheNewOneIsBeside) {
  dir.Write("work/testtext.txt", "mine");
  EXPECT_NE(Fill().find("testtext.txt.new"), std::string::npos);
  EXPECT_EQ(dir.Read("work/testtext.txt"), "mine");
  EXPECT_EQ(dir.Read("work/testtext.txt.new"), dir.Read("installed/testtext.txt"));
  EXPECT_EQ(Names(), "help.hlp testtext.txt testtext.txt.new ");
}

TEST_F(FillWorkingDirectory, GivenTheCopiesOfAVersionThatKeptNoRecordThenTheyAreReplacedAndKeptBeside) {
  // This file is what separates the case from the one above: without it an unrecorded copy counts
  // as the learner's own and stays, with it the copy is replaced and kept as .old.
  dir.Write("work/user.tst", "");  // that version ran here
  dir.Write("work/help.hlp", "old tutorial");
  dir.Write("work/testtext.txt", dir.Read("installed/testtext.txt"));  // the same as installed
  const std::string said = Fill();
  EXPECT_NE(said.find("help.hlp.old"), std::string::npos) << said;
  EXPECT_EQ(said.find("testtext"), std::string::npos) << said;
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(dir.Read("work/help.hlp.old"), "old tutorial");
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Warning: help.hlp is updated, the earlier one is kept as help.hlp.old!"});
  EXPECT_EQ(Names(), "help.hlp help.hlp.old testtext.txt user.tst ");
  EXPECT_EQ(Fill(), "");  // recorded now: said once
  EXPECT_TRUE(shown.empty());
}

TEST_F(FillWorkingDirectory, GivenAFullDiskWhenCopyingThenNoTruncatedCopyStaysAndTheNextStartCopies) {
  // Room for the articles, not for the tutorial: writes past the limit fail
  // as on a full disk.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit small = old_limit;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4096;
  // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with an
  // error that the code under test can handle.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The text is held until limit and handler are restored, so the checks below do not run under
  // the small limit.
  const std::string said = Fill();
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
  EXPECT_EQ(Names(), "testtext.txt ");  // neither a torn help.hlp nor its temporary
  // The failed start must not have recorded help.hlp as delivered, or this one would not copy it.
  EXPECT_EQ(Fill(), "");
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

TEST_F(FillWorkingDirectory, GivenAnUpgradeThenTheCopiesStillAsPutThereAreReplaced) {
  // Puts the copies and their record in place; the second Fill() needs both to tell an untouched
  // copy from a changed one.
  Fill();
  Upgrade();
  EXPECT_EQ(Fill(), "");
  EXPECT_EQ(dir.Read("work/help.hlp"), "new tutorial");
  EXPECT_EQ(dir.Read("work/testtext.txt"), "$1#0CD^");
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

TEST_F(FillWorkingDirectory, GivenALearnersChangedCopyWhenUpgradedThenItStaysAndTheNewOneIsBesideItSaidOnce) {
  Fill();
  dir.Write("work/help.hlp", "my notes");
  Upgrade();
  const std::string said = Fill();
  EXPECT_NE(said.find("help.hlp.new"), std::string::npos) << said;
  EXPECT_EQ(said.find("testtext"), std::string::npos) << said;
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Warning: help.hlp was changed here, the new one is help.hlp.new!"});
  EXPECT_EQ(dir.Read("work/help.hlp"), "my notes");
  EXPECT_EQ(dir.Read("work/help.hlp.new"), "new tutorial");
  EXPECT_EQ(dir.Read("work/testtext.txt"), "$1#0CD^");  // unchanged by the learner: replaced
  // Said once: the next start is quiet and leaves the copy beside it be.
  dir.Write("work/help.hlp.new", "read and edited");
  // The installed files are the same as at the last start, so the edited .new file must not be
  // taken for an outdated copy and written again.
  EXPECT_EQ(Fill(), "");
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(dir.Read("work/help.hlp.new"), "read and edited");
  EXPECT_EQ(dir.Read("work/help.hlp"), "my notes");
}

TEST_F(FillWorkingDirectory, GivenLinksPlantedByAnotherUserThenNothingIsWrittenThroughThem) {
  dir.Write("victim", "someone else's");
  // The old temporary's name, and a link where the tutorial goes: neither
  // is followed; the link is the learner's to keep.
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("work/.help.hlp.part").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("work/testtext.txt").c_str()), 0);
  // The third link sits at the record's own name, so saving the record must not follow it either.
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("work/.sorvan-installed").c_str()), 0);
  Fill();
  // All three links lead to this one file, so a single read shows whether any of them was written
  // through.
  EXPECT_EQ(dir.Read("victim"), "someone else's");
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  // is_symlink looks at the link itself, whereas reading the path would only show the victim's
  // text.
  EXPECT_TRUE(fs::is_symlink(dir.File("work/testtext.txt")));
}

TEST_F(FillWorkingDirectory, GivenAGroupsUmaskThenTheCopiesAreGroupWritable) {
  // The umask belongs to the whole process; it is put back before the checks, since a failing
  // ASSERT returns at once.
  const mode_t old = ::umask(002);
  Fill();
  ::umask(old);
  for (const char* name : {"help.hlp", "testtext.txt", ".sorvan-installed"}) {
    struct stat st;
    ASSERT_EQ(::stat(dir.File(std::string("work/") + name).c_str(), &st), 0);
    // A file created with 0666 under umask 002 gets 0664. One left with the 0600 of a private
    // temporary would fail here.
    EXPECT_EQ(st.st_mode & 0777, 0664u) << name;
  }
}

TEST_F(FillWorkingDirectory, GivenProgramsStartingTogetherInAnEmptyFolderThenNoneReportsAnError) {
  constexpr int kPrograms = 8;
  const std::string errors = dir.File("errors");
  pid_t pids[kPrograms];
  for (pid_t& pid : pids) {
    pid = ::fork();
    if (pid == 0) {
      // Append mode makes each child's writes land at the end, so no child overwrites another's
      // message. Opening also creates the file, so it is there to read even when nobody complains.
      std::freopen(errors.c_str(), "a", stderr);
      // Called directly, not through Fill(), whose capture would take the messages away from the
      // shared file. The child then leaves by _exit, so it never runs the fixture's teardown on
      // the directory the others still use.
      frontend::FillWorkingDirectory(dir.File("work"), dir.File("installed"));
      ::_exit(0);
    }
  }
  // The folder is judged only after every child has ended, since a copy may still be under way
  // before that.
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(dir.Read("errors"), "");
  EXPECT_EQ(dir.Read("work/help.hlp"), dir.Read("installed/help.hlp"));
  EXPECT_EQ(Names(), "help.hlp testtext.txt ");
}

}  // namespace

namespace {

// Where the records live: XDG_DATA_HOME when absolute, else HOME, else the
// password database's home (HOME unset), else nowhere.
TEST(LearnerDataDirectory, GivenTheEnvironmentAndThePasswordEntryThenTheFirstUsableHomeIsTaken) {
  // nullptr stands for an unset variable and "" for one set but empty; the rows expect both to be
  // passed over. An XDG path gets only /sorvan added, while a home gets /.local/share/sorvan.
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
