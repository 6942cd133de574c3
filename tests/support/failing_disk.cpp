#include "tests/support/failing_disk.h"

#include <strings.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_system.h"

namespace svtest {
namespace {

const char* BaseName(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

// The host's disk with the failures asked for.
class FailingDisk : public sv::HostFileSystem {
 public:
  std::FILE* OpenWriting(const char* name, const char* mode) override {
    if (WritesFailTo(name)) {
      errno = EACCES;
      return nullptr;
    }
    return HostFileSystem::OpenWriting(name, mode);
  }
  size_t WriteStream(std::FILE* f, const void* buf, size_t bytes) override {
    Pause();
    // Only what is left of the budget reaches the file.
    const size_t done = HostFileSystem::WriteStream(f, buf, Allowed(bytes));
    Spend(done);
    return done;
  }
  int SeekStream(std::FILE* f, long offset, int whence) override {
    Pause();
    return HostFileSystem::SeekStream(f, offset, whence);
  }
  int CommitStream(std::FILE* f) override {
    if (!fail_commits) return HostFileSystem::CommitStream(f);
    if (std::fflush(f) != 0) return EOF;
    errno = EIO;  // written, but never on the disk
    return EOF;
  }
  int OpenAppend(const char* name) override {
    if (WritesFailTo(name)) {
      errno = EACCES;
      return -1;
    }
    return HostFileSystem::OpenAppend(name);
  }
  int Write(int handle, const void* buf, unsigned len) override {
    const size_t allowed = Allowed(len);
    if (allowed == 0 && len > 0) {
      errno = ENOSPC;
      return -1;
    }
    const int n = HostFileSystem::Write(handle, buf, static_cast<unsigned>(allowed));
    if (n > 0) Spend(static_cast<size_t>(n));
    return n;
  }
  int TryLock(std::FILE* f, bool exclusive) override {
    if (lock_error == 0) return HostFileSystem::TryLock(f, exclusive);
    errno = lock_error;
    return -1;
  }
  std::FILE* CreateTemp(const char* beside, std::string* name) override {
    if (WritesFailTo(beside)) {
      errno = EACCES;
      return nullptr;
    }
    return HostFileSystem::CreateTemp(beside, name);
  }
  void ResetForRun() override {
    lock_error = 0;
    sv::SetLockWaitMs(0);
    fail_writes_to.clear();
    write_budget = -1;
    fail_commits = false;
    pause = nullptr;
  }

  int lock_error = 0;          // errno of every try for a lock; 0 when off
  std::string fail_writes_to;  // base name; empty when off
  long write_budget = -1;      // bytes that may still be written; -1 when off
  bool fail_commits = false;
  void (*pause)() = nullptr;

 private:
  bool WritesFailTo(const char* name) const {
    return !fail_writes_to.empty() && ::strcasecmp(BaseName(name), fail_writes_to.c_str()) == 0;
  }
  // What of `bytes` the budget still lets through.
  size_t Allowed(size_t bytes) const {
    if (write_budget >= 0 && static_cast<unsigned long>(write_budget) < bytes) return write_budget;
    return bytes;
  }
  void Spend(size_t bytes) {
    if (write_budget >= 0) write_budget -= static_cast<long>(bytes);
  }
  void Pause() const {
    if (pause) pause();
  }
};

// Put under the file services by the first failure asked for.
FailingDisk& Disk() {
  static FailingDisk disk;
  sv::SetFileSystem(&disk);
  return disk;
}

}  // namespace

void FailWritesTo(const char* name) { Disk().fail_writes_to = name ? BaseName(name) : ""; }
void FailWritesAfter(long bytes) { Disk().write_budget = bytes < 0 ? -1 : bytes; }
void FailCommits(bool on) { Disk().fail_commits = on; }
void PauseBeforeSeeksAndWrites(void (*pause)()) { Disk().pause = pause; }
void FailLocks(int error, int wait_ms) {
  Disk().lock_error = error;
  sv::SetLockWaitMs(wait_ms);
}

}  // namespace svtest
