// Root practice: the roots that the keys carry, typed with one key each.

#include <cstring>

#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/sound.h"

namespace sv {

namespace {

const PracticeTexts kRootTexts = {
    "字元练习：  F1 ～ 帮助；ESC ～ 退出",
    "字元输入速度",
    "您的速度是每分钟 %d 个字元",
    60,
    &User::zylx,
    RunKind::Roots,
};

// The roots of `key`: the entries whose whole code is that one key.
int RootsOf(int key, unsigned char* find) {
  unsigned char bm[5] = {static_cast<unsigned char>(key), 0, 0, 0, 0};
  return fromSORVANtoJNM3(bm, find, kRootBufferSize);
}

// Start of result `k` of a lookup: results are NUL-terminated, one after
// another.
const unsigned char* NthResult(const unsigned char* find, int k) {
  while (k-- > 0) find += std::strlen(reinterpret_cast<const char*>(find)) + 1;
  return find;
}

}  // namespace

void Prac_zy::Play() { Run(*this, kRootTexts); }

void Prac_zy::SetPage() {
  hanzi.SetColor(static_cast<unsigned char>(CharColor1));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top);

  // Only keys that carry roots are drawn from. With every key carrying some,
  // this is 'b' + random(25); a key without roots can never leave a place
  // undefined.
  unsigned char find[kRootBufferSize];
  int keys[25];
  int carrying = 0;
  for (int key = 'b'; key <= 'z'; ++key) {
    if (RootsOf(key, find) > 0) keys[carrying++] = key;
  }
  if (carrying == 0) {
    buf[0] = 0;  // an empty page: GetPage ends the run
    return;
  }

  for (int place = 0; place < wide / 2; ++place) {
    int num = RootsOf(keys[random(carrying)], find);
    const unsigned char* root = NthResult(find, random(num));
    buf[place * 2] = root[0];
    buf[place * 2 + 1] = root[1];
    hanzi.WriteChar(root[0]);
    hanzi.WriteChar(root[1]);
  }
}

int Prac_zy::GetPage() {
  if (buf[0] == 0) return 1;
  hanzi.SetColor(static_cast<unsigned char>(CharColor2));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top + 1);

  unsigned char find[kRootBufferSize];
  for (int i = 0; i < wide / 2; ++i) {
    const unsigned char first = buf[i * 2];
    const unsigned char second = buf[i * 2 + 1];
    DrawMarker(left + 2 * i);
    for (;;) {
      int key = GetKey();
      if (key == KEY_ESC) {
        hanzi.WriteChar(' ');
        hanzi.WriteChar(' ');
        return 1;
      }
      if (key == KEY_F1) {
        unsigned char root[3] = {first, second, 0};
        NoteHint(root, 2);
        trademarke();
        PromptSorvan(root, "※该字元的Sorvan是");
        trademarke();
        continue;
      }
      if (key < 'b' || key > 'z') continue;
      int num = RootsOf(key, find);
      bool carries = false;
      for (int k = 0; k < num && !carries; ++k) {
        const unsigned char* r = NthResult(find, k);
        carries = r[0] == first && r[1] == second;
      }
      if (carries) break;
      NoteError(buf + i * 2, 2);  // a root key, but not one carrying this root
    }
    hanzi.WriteChar(first);
    hanzi.WriteChar(second);
    Sound::WarnSound();
    ++count;
  }
  return 0;
}

}  // namespace sv
