// The host's own disk under the file services: the C library and POSIX,
// every open for writing made safe for a shared folder.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "platform/safe_file.h"

namespace sv {

namespace {

// Carries out the FileSystem calls on real files. OpenWriting and OpenAppend go through
// OpenRegular with Links::Refuse, and stream opens then wrap the descriptor with fdopen, which
// hands it over to the stream. The flags follow the mode's first letter and '+': "w+" gives
// O_RDWR, O_CREAT and O_TRUNC, while "r+" gives O_RDWR alone, so it never creates a file.
int OpenFlags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  const int access = plus ? O_RDWR : O_WRONLY;
  if (mode[0] == 'w') return access | O_CREAT | O_TRUNC;
  if (mode[0] == 'a') return access | O_CREAT | O_APPEND;
  return plus ? O_RDWR : O_RDONLY;
}

}  // namespace

std::FILE* HostFileSystem::OpenWriting(const char* name, const char* mode) {
  const int fd = OpenRegular(name, OpenFlags(mode), Links::Refuse);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

size_t HostFileSystem::WriteStream(std::FILE* f, const void* buf, size_t bytes) {
  return bytes ? std::fwrite(buf, 1, bytes, f) : 0;
}

int HostFileSystem::SeekStream(std::FILE* f, long offset, int whence) {
  return std::fseek(f, offset, whence);
}

int HostFileSystem::CommitStream(std::FILE* f) {
  // fsync covers only what the kernel already has, so the stream's own buffer must go first.
  if (std::fflush(f) != 0) return EOF;
  int r;
  do {
    r = ::fsync(::fileno(f));
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : EOF;
}

int HostFileSystem::OpenAppend(const char* name) {
  return OpenRegular(name, O_RDWR | O_APPEND | O_CREAT, Links::Refuse);
}

int HostFileSystem::Write(int handle, const void* buf, unsigned len) {
  const ssize_t n = ::write(handle, buf, len);
  return n < 0 ? -1 : static_cast<int>(n);
}

// These locks belong to the process: two streams of one program on the same file do not block each
// other, and closing either drops the lock. A shared lock needs a readable stream, an exclusive
// one a writable stream.
int HostFileSystem::TryLock(std::FILE* f, bool exclusive) {
  struct flock lock = {};
  lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  int r;
  do {
    r = ::fcntl(::fileno(f), F_SETLK, &lock);
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : -1;
}

std::FILE* HostFileSystem::CreateTemp(const char* beside, std::string* name) {
  const int fd = CreateTempBeside(beside, name);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w+b");
  // The file already exists here, so a failure must remove its name as well as close the
  // descriptor.
  if (!f) {
    ::close(fd);
    ::unlink(name->c_str());
  }
  return f;
}

int HostFileSystem::Rename(const char* from, const char* to) {
  return RenameDurably(from, to) ? 0 : -1;
}

}  // namespace sv
