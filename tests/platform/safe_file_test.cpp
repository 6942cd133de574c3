// Opens in a shared folder: no link followed for writing, nothing but a
// regular file taken, nothing waiting on a FIFO, temporary names unique.
#include "platform/safe_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>

#include "tests/support/test_machine.h"

namespace {

using svtest::TempDir;

// The table pairs an entry and open flags with the errno expected. A symlink gives ELOOP when
// links are refused and opens when they are followed; a FIFO, a device and a directory give
// EINVAL. A plain blocking open of a FIFO for one direction waits for the other end, so it would
// hang here.
TEST(SafeFile, GivenWhatStandsUnderANameThenOnlyARegularFileIsOpenedAndNoLinkFollowedForWriting) {
  TempDir dir;
  dir.Write("file", "kept");
  dir.Write("victim", "someone else's");
  ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0666), 0);
  struct Case {
    const char* name;
    int flags;
    sv::Links links;
    int error;  // 0: opened
  } cases[] = {
      {"file", O_RDWR, sv::Links::Refuse, 0},
      {"link", O_RDWR | O_TRUNC, sv::Links::Refuse, ELOOP},
      {"link", O_RDONLY, sv::Links::Follow, 0},
      {"fifo", O_RDWR | O_APPEND | O_CREAT, sv::Links::Refuse, EINVAL},
      {"fifo", O_WRONLY | O_TRUNC, sv::Links::Refuse, EINVAL},
      {"fifo", O_RDONLY, sv::Links::Follow, EINVAL},
      {"/dev/null", O_WRONLY | O_TRUNC, sv::Links::Refuse, EINVAL},
      {".", O_RDONLY, sv::Links::Follow, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.flags));
    const std::string path = c.name[0] == '/' ? c.name : dir.File(c.name);
    errno = 0;
    const int fd = sv::OpenRegular(path.c_str(), c.flags, c.links);
    EXPECT_EQ(fd < 0 ? errno : 0, c.error);
    if (fd >= 0) ::close(fd);
  }
  // The refused open of the link carried O_TRUNC, so intact text shows that the target was not
  // truncated before the refusal.
  EXPECT_EQ(dir.Read("victim"), "someone else's");
  EXPECT_EQ(dir.Read("file"), "kept");
}

// With a umask of 002, a creation mode of 0666 comes out as 0666 & ~002 = 0664, the mode checked
// on both kinds of file.
TEST(SafeFile, GivenAGroupsUmaskThenNewFilesAndTemporariesAreGroupWritableAndTemporariesUnique) {
  TempDir dir;
  const mode_t old = ::umask(002);
  const int fd = sv::OpenRegular(dir.File("made").c_str(), O_RDWR | O_CREAT, sv::Links::Refuse);
  std::set<std::string> names;
  for (int k = 0; k < 20; ++k) {
    std::string temp;
    const int t = sv::CreateTempBeside(dir.File("lfb.tmp"), &temp);
    ASSERT_GE(t, 0);
    ::close(t);
    names.insert(temp);
    struct stat st;
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    // rfind from position 0 can match at the start alone, so this is a prefix test: lfb.tmp
    // becomes .lfb.tmp. plus a suffix, in the same directory.
    EXPECT_EQ(temp.rfind(dir.File(".lfb.tmp."), 0), 0u) << temp;
  }
  ::umask(old);
  ASSERT_GE(fd, 0);
  ::close(fd);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0664u);
  // The set drops duplicates, so 20 entries mean 20 different names.
  EXPECT_EQ(names.size(), 20u);
}

}  // namespace
