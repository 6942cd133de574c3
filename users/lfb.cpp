// The ranking list: every learner by comprehensive-test record, written to
// lfb.tmp in the reader's section format and shown with the reader.
#include <cstdio>

#include "lessons/reader.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "users/registry.h"
#include "users/user.h"

namespace sv {

namespace {

const char kBar2[] = "━━";
const char kBar10[] = "━━━━━━━━━━";
const char kBar4[] = "━━━━";

void WriteBorder(FILE* f, const char* format) {
  fprintf(f, format, kBar2, kBar10, kBar4, kBar4, kBar4, kBar4, kBar4);
}

// Reads the registry, ranks it and writes lfb.tmp; its buffers are given
// back before the reader opens.
void WriteRanking() {
  FILE* fp = fopen("user.tst", "rb");
  if (!fp) {
    printf("user register file lost!");
    exit(1);
  }
  OpenFile file(fp);
  lockfile(fp, false);  // no other program's change half read
  const long n = filelength(fp) / kUserRecordSize;
  WorkBuffer<User_unit> units(n);
  if (!units.get()) {
    printf("Error : memory overflow!");
    exit(1);
  }
  long i = 0;
  while (i < n && ReadUnit(fp, &units[i])) ++i;
  file.Close();

  WorkBuffer<User_unit*> order(i);
  if (!order.get()) {
    printf("Error : Memeory overflow!");
    exit(1);
  }
  for (long k = 0; k < i; ++k) order[k] = &units[k];

  // Selection by greatest zhcs; only a strictly greater value moves the
  // choice, so the first of equal values wins.
  for (long j = 0; j + 1 < i; ++j) {
    long po = j;
    for (long k = j + 1; k < i; ++k)
      if (order[k]->zhcs > order[po]->zhcs) po = k;
    if (po != j) {
      User_unit* t = order[j];
      order[j] = order[po];
      order[po] = t;
    }
  }

  FILE* out;
  while ((out = fopen("lfb.tmp", "wb")) == nullptr) {
    printf("Error: Write Protected of diskette!\n");
    printf("Press any key to retry!");
    GetKey();
  }
  fprintf(out, "#0");
  WriteBorder(out, "%-4s┳%-20s┳%-8s┳%-8s┳%-8s┳%-8s┳%-8s");
  fprintf(out, "\r\n");
  fprintf(out, "%-4s┃%-20s┃%-8s┃%-8s┃%-8s┃%-8s┃%-8s", "名次", "姓名", "字元练习", "单字练习",
          "词组练习", "综合测试", "自由测试");
  for (long k = 0; k < i; ++k) {
    const User_unit& u = *order[k];
    fprintf(out, "\r\n");
    WriteBorder(out, "%-4s╋%-20s╋%-8s╋%-8s╋%-8s╋%-8s╋%-8s");
    fprintf(out, "\r\n");
    fprintf(out, "%4ld┃%-20s┃%-8d┃%-8d┃%-8d┃%-8d┃%-8d", k + 1,
            reinterpret_cast<const char*>(u.name), u.zylx, u.dzlx, u.czlx, u.zhcs, u.zycs);
  }
  fprintf(out, "\r\n");
  WriteBorder(out, "%-4s┻%-20s┻%-8s┻%-8s┻%-8s┻%-8s┻%-8s");
  fprintf(out, "^");
  fclose(out);
}

}  // namespace

void User::List() {
  Save();
  WriteRanking();
  Reader reader;
  reader.Play(0, "龙虎榜", "lfb.tmp");
}

}  // namespace sv
