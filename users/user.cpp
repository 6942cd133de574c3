// The user registry user.tst: log-in, registration, personal records.
#include "users/user.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "base/screen.h"
#include "engine/ssorvan.h"
#include "platform/platform.h"
#include "ui/gen_menu.h"
#include "ui/getkey.h"
#include "ui/window.h"
#include "users/registry.h"

namespace sv {

User user;

void ResetUser() {
  user = User();
  ResetRegistryNotices();
}

const User_para User::user_para[4] = {
    {30, 50, 6, 176, 127, 0, 0},
    {30, 80, 12, 176, 260, 12, 9},
    {35, 80, 12, 216, 260, 0, 0},
    {30, 150, 12, 176, 330, 12, 9},
};

const int16_t User::size = kUserRecordSize;

namespace {

const char kNewUserItem[] = "[新用户]            ";
static_assert(sizeof(kNewUserItem) - 1 == 20, "the list item is as wide as a name");

// The five best results, in the order the record holds them after the name.
constexpr int kResults = 5;
constexpr int kResultsOffset = 21;
constexpr int16_t User_unit::*const kUnitResults[kResults] = {
    &User_unit::zylx, &User_unit::dzlx, &User_unit::czlx, &User_unit::zhcs, &User_unit::zycs};
constexpr int16_t User::*const kUserResults[kResults] = {&User::zylx, &User::dzlx, &User::czlx,
                                                         &User::zhcs, &User::zycs};
static_assert(kResultsOffset + 2 * kResults == kUserRecordSize, "a record is the name and five words");

// The offset of the first record named `name` (the record in *found), or,
// when there is none, the offset right after the last whole record, where a
// new one goes: a torn tail left by an earlier failure cannot shift it off
// the 31-byte grid.
long FindRecord(FILE* fp, const unsigned char* name, User_unit* found, bool* is_there) {
  rewind(fp);
  long pos = 0;
  while (ReadUnit(fp, found)) {
    if (SameName(found->name, name)) {
      *is_there = true;
      return pos;
    }
    pos += kUserRecordSize;
  }
  *is_there = false;
  return pos;
}

// Whether place `ik` of a name begins a character, rather than holding the
// second byte of the two-byte character before it.
bool StartsCharacter(const unsigned char* name, int ik) {
  int i = 0;
  while (i < ik) i += name[i] >= 0xA0 ? 2 : 1;
  return i == ik;
}

// Only spaces, half-width or full-width (0xA1A1).
bool IsBlankName(const unsigned char* name) {
  for (int i = 0; i < 20; ++i) {
    if (name[i] == ' ') continue;
    if (i + 1 < 20 && name[i] == 0xA1 && name[i + 1] == 0xA1) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

void EncodeUnit(const User_unit& u, unsigned char* rec) {
  std::memcpy(rec, u.name, 21);
  for (int k = 0; k < kResults; ++k)
    PutLe16(rec + kResultsOffset + 2 * k, static_cast<uint16_t>(u.*kUnitResults[k]));
}

void DecodeUnit(const unsigned char* rec, User_unit* u) {
  std::memcpy(u->name, rec, 21);
  u->name[20] = 0;  // a damaged record must not run into its numbers
  for (int k = 0; k < kResults; ++k)
    u->*kUnitResults[k] = static_cast<int16_t>(GetLe16(rec + kResultsOffset + 2 * k));
}

bool ReadUnit(FILE* f, User_unit* u) {
  unsigned char rec[kUserRecordSize];
  if (fread(rec, 1, kUserRecordSize, f) != static_cast<size_t>(kUserRecordSize)) return false;
  DecodeUnit(rec, u);
  return true;
}

bool WriteUnitAt(FILE* f, long offset, const User_unit& u) {
  unsigned char rec[kUserRecordSize];
  EncodeUnit(u, rec);
  if (fseek(f, offset, SEEK_SET) != 0) return false;
  if (fwrite(rec, 1, kUserRecordSize, f) != static_cast<size_t>(kUserRecordSize)) return false;
  return fcommit(f) == 0;  // on the disk before anyone is told it is saved
}

User_unit User::Unit() const {
  User_unit u;
  std::memcpy(u.name, name, 21);
  for (int k = 0; k < kResults; ++k) u.*kUnitResults[k] = this->*kUserResults[k];
  return u;
}

void User::SetUnit(const User_unit& u) {
  std::memcpy(name, u.name, 21);
  for (int k = 0; k < kResults; ++k) this->*kUserResults[k] = u.*kUnitResults[k];
}

void User::InitPara() {
  const User_para& p = user_para[graph_driver.graph_driver];
  menu_x = p.x;
  menu_y = p.y;
  menu_num = p.num;
  win_x = p.wx;
  win_y = p.wy;
  show_color1 = p.sc1;
  show_color2 = p.sc2;
}

int User::Init() {
  InitSorvan();
  SetSorvanColor(4, 10);
  InitPara();

  Window back;
  back.Init(16, 25, graph_screen.ScrWide - 32, graph_screen.ScrHigh - 31, "用户注册");
  back.Open();
  back.Clear(11, 10);

  bool left = false;
  FILE* fp = OpenRegistry(false, &left);
  if (left) return 0;
  if (!fp) {
    printf("Error: cannot open file user.tst!");
    exit(1);
  }
  OpenFile file(fp);
  const long n = filelength(fp) / kUserRecordSize;
  WorkBuffer<User_unit> table(n + 1);
  if (!table.get()) {
    printf("Error : memory overflow!");
    exit(1);
  }
  rewind(fp);
  long i = 0;
  while (i < n && ReadUnit(fp, &table[i + 1])) ++i;
  // Closed, and so unlocked, before the list waits for the learner.
  file.Close();

  int re = 0;
  if (i > 0) {
    std::memcpy(table[0].name, kNewUserItem, 21);
    // One pointer per item, however many learners there are: the list
    // scrolls through all of them.
    WorkBuffer<const char*> ind(i + 1);
    if (!ind.get()) {
      printf("Error : memory overflow!");
      exit(1);
    }
    for (long k = 0; k <= i; ++k) ind[k] = reinterpret_cast<const char*>(table[k].name);
    Gen_menu list;
    list.Init(menu_x, menu_y, ind.get(), static_cast<int>(i + 1), menu_num, 20, 0);
    re = list.Play();
  }

  if (i == 0 || re == 0) {
    unsigned char typed[21];
    EnterName(typed);
    if (!Register(typed)) return 0;
  } else if (re > 0) {
    SetUnit(table[re]);
  }
  return re == -1 ? 0 : 1;
}

bool User::Register(const unsigned char* typed) {
  for (;;) {
    bool left = false;
    FILE* fp = OpenRegistry(true, &left);
    if (left) return false;
    if (fp) {
      // A name already registered is that learner logging in, as if chosen
      // from the list: the record is theirs and no second one is made.
      User_unit u;
      bool is_there = false;
      const long pos = FindRecord(fp, typed, &u, &is_there);
      bool done = is_there;
      if (is_there) {
        SetUnit(u);
      } else {
        std::memcpy(name, typed, 21);
        ClearUnit();
        done = WriteUnitAt(fp, pos, Unit());
      }
      if (fclose(fp) == 0 && done) return true;
    }
    WaitForRetry();
  }
}

void User::EnterName(unsigned char* typed) {
  Window win;
  win.Init(win_x, win_y, 280, 36, "新用户的姓名");
  win.Open();
  win.Clear(1, 14);
  win.Text(0, 9, show_color1, 14, "请输入您的姓名:");
  trademarke();
  // A name of blanks alone would be a learner nobody can tell apart: the
  // entry starts again with a hint beside the cursor, which the first byte
  // typed draws over.
  while (TypeName(win, typed), IsBlankName(typed))
    win.Text(136, 9, show_color1, 14, "请输入姓名后按回车");
}

void User::TypeName(Window& win, unsigned char* typed) {
  // Typed apart from the record, which stays the logged-in learner's until
  // the name is complete.
  std::memset(typed, ' ', 20);
  typed[20] = 0;
  const char* shown = reinterpret_cast<const char*>(typed);
  int ik = 0;
  while (ik < 20) {
    win.Text(ik * 8 + 120, 9, show_color2, 14, "_");
    const int key = GetSorvanKey();
    if (key == KEY_ENTER) return;
    if (key == KEY_BACKSPACE) {
      if (ik > 0) {
        if (typed[ik - 1] >= 0xA0) {
          // A two-byte character goes as a whole. Guard the very first byte:
          // a single high byte typed at the start has no partner before it.
          typed[ik - 1] = ' ';
          if (ik >= 2) typed[ik - 2] = ' ';
          ik = ik >= 2 ? ik - 2 : 0;
        } else {
          typed[ik - 1] = ' ';
          ik -= 1;
        }
        win.Text(120, 9, show_color2, 14, shown);
      }
      continue;
    }
    if (key >= 0x20 && key <= 0xFF) {
      // Half a character does not fit: the last place stays blank.
      if (ik == 19 && key >= 0xA0 && StartsCharacter(typed, ik)) break;
      typed[ik++] = static_cast<unsigned char>(key);
      win.Text(120, 9, show_color2, 14, shown);
    }
  }
  // What the composer still holds of a word group too long for the name
  // belongs to no one: the next screen must not find it typed.
  DropSorvanKeys();
}

void User::Show() {
  Window win;
  const int h = 108;
  win.Init(80, (graph_screen.ScrHigh - h) / 2 + 8, graph_screen.ScrWide - 160, h, "您的个人纪录");
  win.Open();
  win.Clear(1, 15);
  const char* const labels[kResults] = {"字元练习:", "单字练习:", "词组练习:", "综合测试:",
                                        "自由测试:"};
  for (int k = 0; k < kResults; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", this->*kUserResults[k]);
    win.Text(0, 18 * k, 0, 15, labels[k]);
    win.Text(80, 18 * k, show_color1, 15, buf);
  }
  win.Text(0, 90, show_color2, 15, "按任意键继续。");
  GetKey();
  win.Close();
}

void User::Save() {
  const User_unit me = Unit();
  // Unlike the log-in, a save that cannot open the registry asks to retry
  // rather than end the run: ending would lose the results being saved.
  for (;;) {
    bool left = false;
    FILE* fp = OpenRegistry(true, &left);
    if (left) return;  // kept in memory: the next save tries again
    if (fp) {
      User_unit u;
      bool is_there = false;
      const bool written = WriteUnitAt(fp, FindRecord(fp, me.name, &u, &is_there), me);
      const bool closed = fclose(fp) == 0;
      if (written && closed) return;
    }
    WaitForRetry();
  }
}

void User::RaiseBest(int16_t User::*best, int16_t result) {
  if (result <= this->*best) return;
  this->*best = result;
  Save();
}

void User::ClearUnit() {
  for (int k = 0; k < kResults; ++k) this->*kUserResults[k] = 0;
}

void User::ClearUsers() {
  // Emptied under the lock, not by opening it truncated: a program reading it
  // at that moment sees it whole or empty.
  for (;;) {
    bool left = false;
    FILE* fp = OpenRegistry(true, &left);
    if (left) return;
    if (fp) {
      const bool emptied = chsize(fp, 0) == 0 && fcommit(fp) == 0;
      if (fclose(fp) == 0 && emptied) return;
    }
    WaitForRetry();
  }
}

}  // namespace sv
