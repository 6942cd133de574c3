// The registry read whole and ranked, for the ranking list and the report.
#include "users/registry.h"

namespace sv {

void RankUnits(User_unit** order, long count) {
  // Selection by greatest zhcs; only a strictly greater value moves the
  // choice, so the first of equal values wins.
  for (long j = 0; j + 1 < count; ++j) {
    long po = j;
    for (long k = j + 1; k < count; ++k)
      if (order[k]->zhcs > order[po]->zhcs) po = k;
    if (po != j) {
      User_unit* t = order[j];
      order[j] = order[po];
      order[po] = t;
    }
  }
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
  RankUnits(order.get(), i);
  count_ = i;
  return RegistryRead::Ranked;
}

}  // namespace sv
