// The user registry user.tst, personal records and the ranking list.
#pragma once

#include <cstdint>

namespace sv {

class Window;

struct User_para {
  int16_t x, y, num, wx, wy, sc1, sc2;
};

// One record of user.tst as it lies in the file: 31 bytes, little-endian.
struct User_unit {
  unsigned char name[21];
  int16_t zylx, dzlx, czlx, zhcs, zycs;
};

class User {
 public:
  int16_t menu_x = 0;
  int16_t menu_y = 0;
  int16_t menu_num = 0;
  int16_t win_x = 0;
  int16_t win_y = 0;
  int16_t show_color1 = 0;
  int16_t show_color2 = 0;
  static const User_para user_para[4];
  static const int16_t size;  // 31
  unsigned char name[21] = {0};
  int16_t zylx = 0;
  int16_t dzlx = 0;
  int16_t czlx = 0;
  int16_t zhcs = 0;
  int16_t zycs = 0;

  int Init();
  void Show();
  void Save();
  void ClearUnit();
  void ClearUsers();
  void InitPara();
  void List();
  // The end of a drill or test: `best` (one of the five results) becomes
  // `result` when that is greater, and the record is saved at once, so
  // user.tst, the ranking and the history agree whatever happens next.
  void RaiseBest(int16_t User::*best, int16_t result);

  // The record as the registry holds it, and back.
  User_unit Unit() const;
  void SetUnit(const User_unit& u);

 private:
  // The name-entry window of a new registration; fills `typed` (21 bytes)
  // with a name that is not blank.
  void EnterName(unsigned char* typed);
  // One go at typing the name, until Enter or 20 bytes.
  void TypeName(Window& win, unsigned char* typed);
  // Logs in the learner of the typed name: their record when the registry
  // holds the name, else a new record of zeros appended. false when the
  // learner left rather than wait for another program.
  bool Register(const unsigned char* typed);
};

extern User user;
// Nobody's record: what a fresh run finds before the log-in. Part of the
// run-wide reset (shell/run_state.h).
void ResetUser();

}  // namespace sv
