// Where the file services meet the disk: of platform.h's streams and handles,
// every open for writing, every write, and a stream's seek and commit go
// through the installed FileSystem, so a host can put a disk of its own under
// the system (one that fails, for a test). So does each try for a lock.
// Reading, a handle's seek and fsync, and cutting a file go straight to the
// host.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace sv {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // A stream in a mode that writes ("w", "a" or "+"); nullptr on failure.
  // The host's never follows a link and takes only a regular file
  // (platform/safe_file.h).
  virtual std::FILE* OpenWriting(const char* name, const char* mode) = 0;
  // Bytes of `buf` that reached the stream.
  virtual size_t WriteStream(std::FILE* f, const void* buf, size_t bytes) = 0;
  virtual int SeekStream(std::FILE* f, long offset, int whence) = 0;
  // Flushes the stream and waits until the disk holds it: 0, else EOF.
  virtual int CommitStream(std::FILE* f) = 0;
  // A handle that appends, made if missing; -1 on failure.
  virtual int OpenAppend(const char* name) = 0;
  // Bytes written through the handle, -1 on failure.
  virtual int Write(int handle, const void* buf, unsigned len) = 0;
  // One try, without waiting, for a lock on the whole of the stream's file:
  // 0, else -1 with errno (EAGAIN or EACCES: another program holds it;
  // ENOLCK: the file system keeps no locks).
  virtual int TryLock(std::FILE* f, bool exclusive) = 0;
  // A new stream on a file of a unique name beside `beside`, opened for
  // writing; its name in *name. nullptr on failure.
  virtual std::FILE* CreateTemp(const char* beside, std::string* name) = 0;
  // Renames `from` over `to` and waits until the folder holds it; 0, else -1.
  virtual int Rename(const char* from, const char* to) = 0;
  // The disk as a fresh run finds it; part of the run-wide reset.
  virtual void ResetForRun() {}
};

// The host's own disk: the C library and POSIX.
class HostFileSystem : public FileSystem {
 public:
  std::FILE* OpenWriting(const char* name, const char* mode) override;
  size_t WriteStream(std::FILE* f, const void* buf, size_t bytes) override;
  int SeekStream(std::FILE* f, long offset, int whence) override;
  int CommitStream(std::FILE* f) override;
  int OpenAppend(const char* name) override;
  int Write(int handle, const void* buf, unsigned len) override;
  int TryLock(std::FILE* f, bool exclusive) override;
  std::FILE* CreateTemp(const char* beside, std::string* name) override;
  int Rename(const char* from, const char* to) override;
};

// The file system the services use from now on; nullptr: the host's own.
// It stays installed across runs.
void SetFileSystem(FileSystem* files);

// How long lockfile waits for a lock another program holds before it gives
// up; a program stopped while saving holds it for good.
constexpr int kLockWaitMs = 3000;
// For tests: a shorter wait; 0 or less: kLockWaitMs.
void SetLockWaitMs(int ms);

}  // namespace sv
