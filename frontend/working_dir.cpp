#include "frontend/working_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace frontend {

namespace {

// Closes a descriptor when the copy ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes it now; false when the close reports a failed write.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* buf, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, buf, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    buf += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool Fail(const std::string& what, const fs::path& path, std::string* error) {
  *error = what + " " + path.string() + ": " + std::strerror(errno);
  return false;
}

// The copy itself, into `temp`; the caller removes `temp` when it fails.
bool CopyTo(const fs::path& from, const fs::path& temp, std::string* error) {
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Fail("cannot read", from, error);
  Descriptor out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (out.get() < 0) return Fail("cannot write", temp, error);
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail("cannot read", from, error);
    if (n == 0) break;
    if (!WriteAll(out.get(), buf, static_cast<size_t>(n))) return Fail("cannot write", temp, error);
  }
  if (::fsync(out.get()) != 0 || !out.Close()) return Fail("cannot write", temp, error);
  return true;
}

}  // namespace

fs::path TempNameFor(const fs::path& to) {
  return to.parent_path() / ("." + to.filename().string() + ".part");
}

bool CopyDurably(const fs::path& from, const fs::path& to, std::string* error) {
  const fs::path temp = TempNameFor(to);
  if (!CopyTo(from, temp, error)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), to.c_str()) != 0) {
    Fail("cannot put in place", to, error);
    ::unlink(temp.c_str());
    return false;
  }
  // The new name on the disk too; a directory that cannot say so still
  // holds the whole file.
  const fs::path dir = to.parent_path().empty() ? fs::path(".") : to.parent_path();
  Descriptor d(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.get() >= 0) ::fsync(d.get());
  return true;
}

void FillWorkingDirectory(const fs::path& dir, const fs::path& data_dir) {
  for (const char* name : {"help.hlp", "testtext.txt"}) {
    std::error_code ec;
    const fs::path from = data_dir / name;
    const fs::path to = dir / name;
    if (fs::exists(fs::symlink_status(to, ec)) || !fs::exists(from, ec)) continue;
    std::string error;
    if (!CopyDurably(from, to, &error)) std::fprintf(stderr, "sorvan: %s\n", error.c_str());
  }
}

std::optional<fs::path> LearnerDataDirectory(const char* xdg_data_home, const char* home,
                                             const char* passwd_home) {
  auto set = [](const char* s) { return s != nullptr && *s != '\0'; };
  if (set(xdg_data_home) && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home) / "sorvan";
  for (const char* h : {home, passwd_home})
    if (set(h)) return fs::path(h) / ".local" / "share" / "sorvan";
  return std::nullopt;
}

std::optional<fs::path> LearnerDataDirectory() {
  const char* passwd_home = nullptr;
  struct passwd entry;
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr)
    passwd_home = found->pw_dir;
  return LearnerDataDirectory(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), passwd_home);
}

}  // namespace frontend
