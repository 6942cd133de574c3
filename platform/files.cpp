// Files: the search path, byte streams and handles. Opening a file for
// writing, writing, and a stream's seek and commit go through the installed
// FileSystem (platform/file_system.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/platform_state.h"
#include "platform/safe_file.h"

namespace sv {

// Wraps the host's streams in a small heap-allocated FILE and passes file calls either to the
// installed FileSystem or straight to the C library and POSIX. fopen and fopen_temp make the
// wrapper and fclose deletes it. `files` is never null and is read afresh at each call, so a
// stream opened under one file system is served by whichever is installed later. data_directory
// matters only to searchpath, and lock_wait_ms only to lockfile.
struct FILE {
  std::FILE* f;
};

namespace {

std::string data_directory;
// Constant-initialised: usable from any static initialiser.
constinit HostFileSystem host_files;
constinit FileSystem* files = &host_files;

bool IsFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty `dir` stands for the working directory, as an empty PATH entry does: "" and "a.dat"
// give "./a.dat".
std::string Join(const std::string& dir, const char* name) {
  std::string path = dir.empty() ? std::string(".") : dir;
  path += '/';
  path.append(name);
  return path;
}

// A '+' counts as writing, so "r+" goes to the installed FileSystem while "rb" is opened here.
bool WritingMode(const char* mode) {
  return std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+');
}

// A file opened only to be read must be a regular file, and its open must
// not wait (platform/safe_file.h). An installed data file may be a link.
std::FILE* OpenRegularForReading(const char* name) {
  const int fd = OpenRegular(name, O_RDONLY, Links::Follow);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  // On success the stream owns the descriptor and closes it; after a failed fdopen it is still
  // ours and would leak.
  if (!f) ::close(fd);
  return f;
}

int lock_wait_ms = kLockWaitMs;

bool HeldByAnother(int err) { return err == EAGAIN || err == EACCES; }

}  // namespace

// The pointer is kept but not owned, so the object must outlive its time as the installed one.
void SetFileSystem(FileSystem* fs) { files = fs ? fs : &host_files; }

void SetLockWaitMs(int ms) { lock_wait_ms = ms > 0 ? ms : kLockWaitMs; }

void SetDataDirectory(const std::string& dir) { data_directory = dir; }

const char* searchpath(const char* filename) {
  // The next successful search overwrites this buffer, so a caller that needs the name longer must
  // copy it. The extra byte holds the terminator of a path of exactly PATH_MAX characters.
  static char found[PATH_MAX + 1];
  if (!filename || !*filename) return nullptr;
  auto take = [&](const std::string& path) -> const char* {
    if (path.size() > PATH_MAX || !IsFile(path)) return nullptr;
    std::memcpy(found, path.c_str(), path.size() + 1);
    return found;
  };
  if (std::strchr(filename, '/')) return take(filename);  // a path is taken as it is
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd)) {
    if (const char* r = take(Join(cwd, filename))) return r;
  }
  if (const char* path = std::getenv("PATH")) {
    const std::string list = path;
    size_t start = 0;
    // The test is <= so that an empty last entry is tried too: for "/a:" the second round starts
    // at 3, the list's size, and looks in ".".
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      if (const char* r = take(Join(list.substr(start, end - start), filename))) return r;
      start = end + 1;
    }
  }
  if (!data_directory.empty()) {
    if (const char* r = take(Join(data_directory, filename))) return r;
  }
  return nullptr;
}

// Which file system is installed, the data directory and the lock wait all survive this reset.
void ResetFileState() { files->ResetForRun(); }

FILE* fopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  std::FILE* f = WritingMode(mode) ? files->OpenWriting(name, mode) : OpenRegularForReading(name);
  return f ? new FILE{f} : nullptr;
}

int fclose(FILE* f) {
  if (!f) return EOF;
  const int r = std::fclose(f->f);
  // The wrapper goes even when closing reports an error, so `f` must not be used again whatever
  // the result.
  delete f;
  return r;
}

size_t fread(void* buf, size_t size, size_t n, FILE* f) { return std::fread(buf, size, n, f->f); }

size_t fwrite(const void* buf, size_t size, size_t n, FILE* f) {
  // A write of nothing still reaches the file system, as every write does.
  const bool some = size != 0 && n != 0 && n <= SIZE_MAX / size;
  // A product that would overflow size_t is sent as 0 bytes and reported as 0 items. Otherwise the
  // byte count is cut to whole items: 10 bytes written at size 4 return 2.
  const size_t done = files->WriteStream(f->f, buf, some ? size * n : 0);
  return some ? done / size : 0;
}

int fseek(FILE* f, long offset, int whence) { return files->SeekStream(f->f, offset, whence); }
void rewind(FILE* f) {
  files->SeekStream(f->f, 0, SEEK_SET);
  std::clearerr(f->f);
}
int fgetc(FILE* f) { return std::fgetc(f->f); }
int fflush(FILE* f) { return f ? std::fflush(f->f) : std::fflush(nullptr); }

int fprintf(FILE* f, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The text is formatted whole before it is written, so it reaches the file system in one call; a
  // short write returns -1 although part of it may be in the stream.
  const std::string text = FormatV(format, ap);
  va_end(ap);
  return files->WriteStream(f->f, text.data(), text.size()) == text.size() ? static_cast<int>(text.size()) : -1;
}

int fscanf(FILE* f, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  const int r = std::vfscanf(f->f, format, ap);
  va_end(ap);
  return r;
}

// The size comes from the host's file, so bytes still in the stream's buffer are not counted until
// a flush.
long filelength(FILE* f) {
  struct stat st;
  if (!f || ::fstat(::fileno(f->f), &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

int lockfile(FILE* f, bool exclusive) {
  if (!f) return -1;
  // Tried again and again rather than waited for: a program stopped while
  // it holds the lock would hold this one for good.
  constexpr long kStepMs = 20;
  // The time is counted in steps slept, not read from a clock. With a wait of 3000 the tries come
  // at 0, 20 and so on up to 3000: 151 tries and 150 sleeps.
  for (long waited_ms = 0;; waited_ms += kStepMs) {
    if (files->TryLock(f->f, exclusive) == 0) return 0;
    if (!HeldByAnother(errno)) return -1;
    if (waited_ms >= lock_wait_ms) {
      // EACCES is turned into EAGAIN, so callers have one value to test for a lock that stayed
      // held.
      errno = EAGAIN;
      return -1;
    }
    const struct timespec step = {0, kStepMs * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}

int fcommit(FILE* f) { return f ? files->CommitStream(f->f) : EOF; }

FILE* fopen_temp(const char* beside, std::string* temp_name) {
  if (!beside || !temp_name) return nullptr;
  std::FILE* f = files->CreateTemp(beside, temp_name);
  return f ? new FILE{f} : nullptr;
}

int rename(const char* from, const char* to) { return from && to ? files->Rename(from, to) : -1; }

int unlink(const char* name) { return name ? ::unlink(name) : -1; }

int chsize(FILE* f, long length) {
  // The flush comes first, because bytes left in the buffer could be written after the cut and
  // lengthen the file again.
  if (!f || length < 0 || std::fflush(f->f) != 0) return -1;
  return ::ftruncate(::fileno(f->f), static_cast<off_t>(length)) == 0 ? 0 : -1;
}

int open_readonly(const char* name) { return name ? OpenRegular(name, O_RDONLY, Links::Follow) : -1; }

int open_append(const char* name) { return name ? files->OpenAppend(name) : -1; }

long lseek(int handle, long offset, int whence) { return static_cast<long>(::lseek(handle, offset, whence)); }

int read(int handle, void* buf, unsigned len) {
  const ssize_t n = ::read(handle, buf, len);
  return n < 0 ? -1 : static_cast<int>(n);
}

int write(int handle, const void* buf, unsigned len) { return files->Write(handle, buf, len); }

int fsync(int handle) { return ::fsync(handle); }

int close(int handle) { return ::close(handle); }

long filelength(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return static_cast<long>(st.st_size);
}

}  // namespace sv
