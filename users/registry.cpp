// The registry read whole and ranked, for the ranking list and the report.
#include "users/registry.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace sv {

namespace {

// A pointer's place in the exchange order: greatest zhcs first, then the
// lowest position. 32767 - zhcs keeps signed 16-bit values in order.
uint64_t RankKey(int16_t zhcs, long pos) {
  return (static_cast<uint64_t>(32767 - zhcs) << 32) | static_cast<uint64_t>(pos);
}
long KeyPos(uint64_t key) { return static_cast<long>(key & 0xFFFFFFFFu); }

}  // namespace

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
  FILE* fp = fopen("user.tst", "rb");
  if (!fp) return RegistryRead::Missing;
  OpenFile file(fp);
  lockfile(fp, false);
  const long n = filelength(fp) / kUserRecordSize;
  WorkBuffer<User_unit>& units = units_.emplace(n > 0 ? static_cast<size_t>(n) : 0, heap);
  if (!units.get()) return RegistryRead::NoRoomForRecords;
  long i = 0;
  while (i < n && ReadUnit(fp, &units[static_cast<size_t>(i)])) ++i;
  file.Close();

  WorkBuffer<User_unit*>& order = order_.emplace(static_cast<size_t>(i), heap);
  if (!order.get()) return RegistryRead::NoRoomForOrder;
  for (long k = 0; k < i; ++k) order[static_cast<size_t>(k)] = &units[static_cast<size_t>(k)];
  if (!RankUnits(order.get(), i, heap)) return RegistryRead::NoRoomForOrder;
  count_ = i;
  return RegistryRead::Ranked;
}

}  // namespace sv
