// Safe opens and temporary files for a shared folder (platform/safe_file.h).
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace sv {

namespace {

constexpr int kAttempts = 100;

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempName(const std::string& path, std::mt19937_64& rng) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string name = dir + "." + base + ".";
  for (int k = 0; k < 6; ++k) name += kChars[rng() % (sizeof kChars - 1)];
  return name;
}

}  // namespace

int OpenRegular(const char* name, int flags, Links links) {
  const bool truncate = (flags & O_TRUNC) != 0;
  int open_flags = (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  if (links == Links::Refuse) open_flags |= O_NOFOLLOW;
  // Without O_NONBLOCK a FIFO with no one at its other end would hold the
  // open for good; a FIFO opened for writing alone refuses with ENXIO.
  const int fd = ::open(name, open_flags, 0666);
  if (fd < 0) {
    if (errno == ENXIO) errno = EINVAL;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  if (truncate && ::ftruncate(fd, 0) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

int CreateTempBeside(const std::string& path, std::string* temp_path) {
  std::random_device seed;
  std::mt19937_64 rng((static_cast<uint64_t>(seed()) << 32) ^ seed() ^ static_cast<uint64_t>(::getpid()));
  for (int k = 0; k < kAttempts; ++k) {
    const std::string name = TempName(path, rng);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *temp_path = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

bool RenameDurably(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The new name on the disk too; a folder that cannot say so still holds
  // the whole file.
  const int dir = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string OpenFailureText(int err) {
  if (err == ELOOP) return "is a symbolic link, not followed";
  if (err == EINVAL) return "is not a regular file";
  return std::strerror(err);
}

}  // namespace sv
