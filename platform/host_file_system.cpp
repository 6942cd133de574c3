// The host's own disk under the file services: the C library and POSIX.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"

namespace sv {

std::FILE* HostFileSystem::OpenWriting(const char* name, const char* mode) {
  return std::fopen(name, mode);
}

size_t HostFileSystem::WriteStream(std::FILE* f, const void* buf, size_t bytes) {
  return bytes ? std::fwrite(buf, 1, bytes, f) : 0;
}

int HostFileSystem::SeekStream(std::FILE* f, long offset, int whence) {
  return std::fseek(f, offset, whence);
}

int HostFileSystem::CommitStream(std::FILE* f) {
  if (std::fflush(f) != 0) return EOF;
  int r;
  do {
    r = ::fsync(::fileno(f));
  } while (r != 0 && errno == EINTR);
  return r == 0 ? 0 : EOF;
}

int HostFileSystem::OpenAppend(const char* name) {
  return ::open(name, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

int HostFileSystem::Write(int handle, const void* buf, unsigned len) {
  const ssize_t n = ::write(handle, buf, len);
  return n < 0 ? -1 : static_cast<int>(n);
}

}  // namespace sv
