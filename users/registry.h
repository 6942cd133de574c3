// The 31-byte records of user.tst, read and written field by field, and the
// registry read whole and ranked.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/platform.h"
#include "users/user.h"

namespace sv {

constexpr int kUserRecordSize = 31;

void EncodeUnit(const User_unit& u, unsigned char* rec);
void DecodeUnit(const unsigned char* rec, User_unit* u);
// The next whole record of f; false at the end (a torn tail is not a record).
bool ReadUnit(FILE* f, User_unit* u);
// Writes one record at `offset` and commits it to the disk; false when any
// step fails.
bool WriteUnitAt(FILE* f, long offset, const User_unit& u);

// Where a working buffer comes from: the tutor's heap, whose budget is the
// PC's free memory, or, for the host's tools, the host's.
enum class WorkHeap { Tutor, Host };

// A working buffer of one operation, given back also when a run is
// abandoned in the middle of it (window closed, keys run out).
template <typename T>
class WorkBuffer {
 public:
  explicit WorkBuffer(size_t count, WorkHeap heap = WorkHeap::Tutor) : heap_(heap) {
    const size_t bytes = sizeof(T) * (count ? count : 1);
    p_ = static_cast<T*>(heap == WorkHeap::Tutor ? malloc(bytes) : std::malloc(bytes));
  }
  ~WorkBuffer() {
    if (!p_) return;
    if (heap_ == WorkHeap::Tutor)
      free(p_);
    else
      std::free(p_);
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  T* get() const { return p_; }
  T& operator[](size_t k) const { return p_[k]; }

 private:
  WorkHeap heap_;
  T* p_;
};

// Puts `order` in the ranking list's order: by zhcs, greatest first, as a
// selection with exchanges leaves it, so equal values end up in the order
// the exchanges leave them, not file order. Costs n log n, with a working
// buffer of 8 bytes a unit from `heap`; false, and `order` as it was, when
// that buffer cannot be had.
bool RankUnits(User_unit** order, long count, WorkHeap heap);

// Closes a stream when the operation that opened it ends, however it ends.
class OpenFile {
 public:
  explicit OpenFile(FILE* f) : f_(f) {}
  ~OpenFile() { Close(); }
  // Closes it now, before the operation ends.
  void Close() {
    if (f_) fclose(f_);
    f_ = nullptr;
  }
  // Hands the stream on, open, to whoever closes it next.
  FILE* Release() {
    FILE* f = f_;
    f_ = nullptr;
    return f;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

 private:
  FILE* f_;
};

// Opens user.tst for reading and writing, never in a truncating mode: a
// failed write must not cost the records already in the file. A missing
// registry is created first, asking to retry for as long as that fails.
//
// Another program may share the directory (a second window, a class's
// shared folder), so the stream comes locked (LockRegistry): exclusive for a
// change, shared for a reading, until it is closed. Whatever a change depends
// on (where a record lies, where the file ends) is read after the lock is
// taken. nullptr when the file is there but still cannot be opened (the
// callers decide what that costs), or, with *left set, when the learner
// chose to leave rather than wait for another program.
FILE* OpenRegistry(bool for_change, bool* left);

// Locks the registry's stream. While another program holds the lock past the
// platform's wait (a program stopped while it saves), the learner is told and
// may retry or leave: false when they leave. A file system that keeps no
// locks is said once a run, and the records are still written.
bool LockRegistry(FILE* f, bool exclusive);

// Why the registry could not be made or opened (the last open's errno), and
// "Press any key to retry!"; waits for the key.
void WaitForRetry();

// The run's notices as a fresh run finds them: none given yet. Part of the
// run-wide reset, through ResetUser.
void ResetRegistryNotices();

// What reading the registry whole came to. NoRoomForOrder: no room for the
// pointers, or for the ranking's working buffer.
enum class RegistryRead { Ranked, Missing, NoRoomForRecords, NoRoomForOrder };

// The registry's whole records in the ranking list's order (RankUnits), as
// the ranking list and the report show them.
class RankedRegistry {
 public:
  // Reads user.tst of the working directory under a shared lock, so that no
  // other program's change is half read, and ranks it; the buffers come
  // from `heap` and are given back with this object.
  RegistryRead Read(WorkHeap heap);
  // The same from a registry stream the caller opened and locked.
  RegistryRead ReadFrom(FILE* fp, WorkHeap heap);
  long count() const { return count_; }
  // First place first.
  User_unit* const* order() const { return order_ ? order_->get() : nullptr; }

 private:
  std::optional<WorkBuffer<User_unit>> units_;
  std::optional<WorkBuffer<User_unit*>> order_;
  long count_ = 0;
};

// Names compare byte for byte up to their terminating 0, padding included.
inline bool SameName(const unsigned char* a, const unsigned char* b) {
  return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), 21) == 0;
}

}  // namespace sv
