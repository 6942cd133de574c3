// The ranking list: every learner by comprehensive-test record, written to
// lfb.tmp in the reader's section format and shown with the reader.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/reader.h"
#include "users/registry.h"
#include "users/user.h"

namespace sv {

namespace {

const char kRanking[] = "lfb.tmp";
const char kBar2[] = "━━";
const char kBar10[] = "━━━━━━━━━━";
const char kBar4[] = "━━━━";

bool WriteBorder(FILE* f, const char* format) {
  return fprintf(f, format, kBar2, kBar10, kBar4, kBar4, kBar4, kBar4, kBar4) >= 0;
}

// A name as the table shows it. The registry keeps a name's bytes as typed,
// but in the section file a '^' would end the table there and a control
// byte would break its row, so those stand in as '?' and '.'. Neither can be
// the second byte of a two-byte character.
void ShownName(const unsigned char* name, char* out) {
  int k = 0;
  for (; name[k] != 0 && k < 20; ++k) {
    const unsigned char b = name[k];
    out[k] = b == '^' ? '?' : b < 0x20 ? '.' : static_cast<char>(b);
  }
  out[k] = 0;
}

bool WriteRows(FILE* out, User_unit* const* order, long count);

// The table of the ranked records into a new file beside lfb.tmp, renamed
// over it once whole, so a program showing the ranking at that moment reads
// the last table or this one, never half of one; false when a write, the
// close or the rename failed.
bool WriteTable(User_unit* const* order, long count) {
  FILE* out;
  std::string temp;
  while ((out = fopen_temp(kRanking, &temp)) == nullptr) {
    printf("Error: Write Protected of diskette!\n");
    printf("Press any key to retry!");
    GetKey();
  }
  const bool ok = WriteRows(out, order, count);
  const bool closed = fclose(out) == 0;
  if (ok && closed && rename(temp.c_str(), kRanking) == 0) return true;
  unlink(temp.c_str());
  return false;
}

// The table's lines, as the reader's section 0.
bool WriteRows(FILE* out, User_unit* const* order, long count) {
  bool ok = fprintf(out, "#0") >= 0;
  ok = WriteBorder(out, "%-4s┳%-20s┳%-8s┳%-8s┳%-8s┳%-8s┳%-8s") && ok;
  ok = fprintf(out, "\r\n") >= 0 && ok;
  ok = fprintf(out, "%-4s┃%-20s┃%-8s┃%-8s┃%-8s┃%-8s┃%-8s", "名次", "姓名", "字元练习", "单字练习",
               "词组练习", "综合测试", "自由测试") >= 0 && ok;
  // A school's registry makes a long table: the separator, the same for every
  // row, is formatted once, and each row once into a buffer of its own.
  char between[96];
  const int between_len = std::snprintf(between, sizeof between, "\r\n%-4s╋%-20s╋%-8s╋%-8s╋%-8s╋%-8s╋%-8s\r\n",
                                        kBar2, kBar10, kBar4, kBar4, kBar4, kBar4, kBar4);
  for (long k = 0; k < count; ++k) {
    const User_unit& u = *order[k];
    char shown[21];
    ShownName(u.name, shown);
    ok = fwrite(between, 1, static_cast<size_t>(between_len), out) == static_cast<size_t>(between_len) && ok;
    char row[128];
    const int row_len = std::snprintf(row, sizeof row, "%4ld┃%-20s┃%-8d┃%-8d┃%-8d┃%-8d┃%-8d", k + 1, shown,
                                      u.zylx, u.dzlx, u.czlx, u.zhcs, u.zycs);
    ok = fwrite(row, 1, static_cast<size_t>(row_len), out) == static_cast<size_t>(row_len) && ok;
  }
  ok = fprintf(out, "\r\n") >= 0 && ok;
  ok = WriteBorder(out, "%-4s┻%-20s┻%-8s┻%-8s┻%-8s┻%-8s┻%-8s") && ok;
  return fprintf(out, "^") >= 0 && ok;
}

// Reads the registry, ranks it and writes lfb.tmp, all under the registry's
// lock: a table of older records cannot replace a newer one. Its buffers are
// given back before the reader opens. false when the learner left rather
// than wait for another program.
bool WriteRanking() {
  FILE* fp = fopen("user.tst", "rb");
  if (!fp) {
    printf("user register file lost!");
    exit(1);
  }
  OpenFile registry(fp);
  if (!LockRegistry(fp, false)) return false;
  RankedRegistry ranked;
  switch (ranked.ReadFrom(fp, WorkHeap::Tutor)) {
    case RegistryRead::Missing:
      printf("user register file lost!");
      exit(1);
    case RegistryRead::NoRoomForRecords:
      printf("Error : memory overflow!");
      exit(1);
    case RegistryRead::NoRoomForOrder:
      printf("Error : Memeory overflow!");
      exit(1);
    case RegistryRead::Ranked:
      break;
  }
  // A table cut short (a full disk) would show as an empty or broken one:
  // it is written again once the learner has seen why.
  while (!WriteTable(ranked.order(), ranked.count())) {
    printf("Error: Write protect of diskette!\n");
    printf("Press any key to retry!");
    GetKey();
  }
  return true;
}

}  // namespace

void User::List() {
  Save();
  if (!WriteRanking()) return;
  Reader reader;
  reader.Play(0, "龙虎榜", "lfb.tmp");
}

}  // namespace sv
