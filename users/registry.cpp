// The registry read whole and ranked, for the ranking list and the report.
#include "users/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>

#include "ui/getkey.h"

namespace sv {

namespace {

const char kRegistry[] = "user.tst";
constexpr int kEsc = 27;

bool no_locks_said = false;

// A pointer's place in the exchange order: greatest zhcs first, then the
// lowest position. 32767 - zhcs keeps signed 16-bit values in order.
uint64_t RankKey(int16_t zhcs, long pos) {
  return (static_cast<uint64_t>(32767 - zhcs) << 32) | static_cast<uint64_t>(pos);
}
long KeyPos(uint64_t key) { return static_cast<long>(key & 0xFFFFFFFFu); }

}  // namespace

void ResetRegistryNotices() { no_locks_said = false; }

void WaitForRetry() {
  // A name another user could have planted, or something that is no file,
  // is named as such: a retry helps once it is put right.
  const int err = errno;
  if (err == ELOOP)
    printf("Error: user.tst is a link, not a file!\n");
  else if (err == EINVAL)
    printf("Error: user.tst is not a file!\n");
  else
    printf("Error: Write protect of diskette!\n");
  printf("Press any key to retry!");
  GetKey();
}

bool LockRegistry(FILE* f, bool exclusive) {
  while (lockfile(f, exclusive) != 0) {
    if (errno == ENOLCK) {
      if (!no_locks_said) {
        no_locks_said = true;
        printf("Warning: this disk cannot lock user.tst!\n");
        printf("Press any key to continue!");
        GetKey();
      }
      return true;
    }
    printf("Another program is saving user.tst!\n");
    printf("Press any key to retry, Esc to leave!");
    if (GetKey() == kEsc) return false;
  }
  return true;
}

FILE* OpenRegistry(bool for_change, bool* left) {
  *left = false;
  FILE* f = fopen(kRegistry, "r+b");
  if (!f) {
    FILE* c;
    while ((c = fopen(kRegistry, "ab")) == nullptr) WaitForRetry();
    fclose(c);
    f = fopen(kRegistry, "r+b");
  }
  if (!f) return nullptr;
  // Closed also when the wait for the learner's answer ends the run.
  OpenFile file(f);
  if (!LockRegistry(f, for_change)) {
    *left = true;
    return nullptr;
  }
  return file.Release();
}

bool RankUnits(User_unit** order, long count, WorkHeap heap) {
  if (count < 2) return true;
  // The selection picks, for each place j, the first position from j on
  // holding the greatest zhcs, and swaps it there. A min-heap of (value,
  // position) gives that position in log n: one key per position from j on,
  // and keys left behind by a swap lie before j and are dropped when met.
  WorkBuffer<uint64_t> keys(static_cast<size_t>(count), heap);
  if (!keys.get()) return false;
  uint64_t* const first = keys.get();
  for (long k = 0; k < count; ++k) first[k] = RankKey(order[k]->zhcs, k);
  const std::greater<uint64_t> after;
  std::make_heap(first, first + count, after);
  long size = count;
  for (long j = 0; j + 1 < count; ++j) {
    while (KeyPos(first[0]) < j) std::pop_heap(first, first + size--, after);
    const long po = KeyPos(first[0]);
    std::pop_heap(first, first + size--, after);
    if (po == j) continue;
    User_unit* t = order[j];
    order[j] = order[po];
    order[po] = t;
    // The unit from j now stands at po.
    first[size] = RankKey(t->zhcs, po);
    std::push_heap(first, first + ++size, after);
  }
  return true;
}

RegistryRead RankedRegistry::Read(WorkHeap heap) {
  order_.reset();
  units_.reset();
  count_ = 0;
  FILE* fp = fopen(kRegistry, "rb");
  if (!fp) return RegistryRead::Missing;
  OpenFile file(fp);
  lockfile(fp, false);  // read as it is when another program holds it too long
  return ReadFrom(fp, heap);
}

RegistryRead RankedRegistry::ReadFrom(FILE* fp, WorkHeap heap) {
  order_.reset();
  units_.reset();
  count_ = 0;
  rewind(fp);
  const long n = filelength(fp) / kUserRecordSize;
  WorkBuffer<User_unit>& units = units_.emplace(n > 0 ? static_cast<size_t>(n) : 0, heap);
  if (!units.get()) return RegistryRead::NoRoomForRecords;
  long i = 0;
  while (i < n && ReadUnit(fp, &units[static_cast<size_t>(i)])) ++i;

  WorkBuffer<User_unit*>& order = order_.emplace(static_cast<size_t>(i), heap);
  if (!order.get()) return RegistryRead::NoRoomForOrder;
  for (long k = 0; k < i; ++k) order[static_cast<size_t>(k)] = &units[static_cast<size_t>(k)];
  if (!RankUnits(order.get(), i, heap)) return RegistryRead::NoRoomForOrder;
  count_ = i;
  return RegistryRead::Ranked;
}

}  // namespace sv
