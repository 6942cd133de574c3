// The registry read whole and ranked, for the ranking list and the report.
#include "users/registry.h"

#include <cerrno>

#include "ui/getkey.h"

namespace sv {

namespace {

const char kRegistry[] = "user.tst";
constexpr int kEsc = 27;

bool no_locks_said = false;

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
  RankUnits(order.get(), i);
  count_ = i;
  return RegistryRead::Ranked;
}

}  // namespace sv
