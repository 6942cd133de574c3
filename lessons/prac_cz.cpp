// Word-group practice: random word groups of the code table, entered by
// characters or as whole word groups.

#include <cstring>
#include <string>

#include "engine/sorvan_tabl.h"
#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/sound.h"

namespace sv {

namespace {

const PracticeTexts kWordTexts = {
    "词组练习：  F1 ～ 帮助；ESC ～ 退出",
    "词组输入速度",
    "您的速度是每分钟 %d 个汉字",
    30,
    &User::czlx,
    RunKind::Words,
};

// Picks in a row that may find no word group before the page is given up; a
// table without word groups in sections b..z would otherwise hang the drill.
constexpr int kMaxFruitlessPicks = 10000;

size_t Length(const unsigned char* s) { return std::strlen(reinterpret_cast<const char*>(s)); }

}  // namespace

void Prac_cz::Play() { Run(*this, kWordTexts); }

void Prac_cz::GetCZ(unsigned char* out) {
  unsigned char* work = static_cast<unsigned char*>(malloc(kSectionBufferSize));
  if (work == nullptr) {
    printf("Momory overflow!");
    exit(1);
  }
  unsigned char bm[5] = {static_cast<unsigned char>('b' + random(25)), 0, 0, 0, 0};
  int num = fromSORVANtoJNM6(bm, work, kSectionBufferSize);
  int k = random(num);
  out[0] = 0;
  if (num > 0) {
    const unsigned char* entry = work;
    while (k-- > 0) entry += Length(entry) + 1;
    size_t len = Length(entry);
    if (len > 2) {  // two characters or more
      if (len > kMaxWordBytes) len = kMaxWordBytes;
      std::memcpy(out, entry, len);
      out[len] = 0;
    }
  }
  free(work);
}

void Prac_cz::SetPage() {
  hanzi.SetColor(static_cast<unsigned char>(CharColor1));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top);
  int pos = 0;
  unsigned char word[kMaxWordBytes + 1];
  // While word groups holding weak characters are left, every other word
  // group of the page, from the first on, is one of them.
  int from_weak = 0, others = 0;
  for (;;) {
    const bool weak_pick = !weak.empty() && from_weak <= others;
    if (weak_pick) {
      const std::string w = TakeWeak();
      std::memcpy(word, w.data(), w.size());
      word[w.size()] = 0;
    } else {
      int picks = 0;
      do {
        GetCZ(word);
      } while (word[0] == 0 && ++picks < kMaxFruitlessPicks);
      if (word[0] == 0) break;
    }
    int len = static_cast<int>(Length(word));
    // The page ends at the first word group that does not fit; a weak one
    // comes on a later page.
    if (pos + len + 1 > wide) {
      if (weak_pick) weak.emplace_back(reinterpret_cast<const char*>(word), static_cast<size_t>(len));
      break;
    }
    std::memcpy(buf + pos, word, len + 1);
    hanzi.WriteString("%s", reinterpret_cast<const char*>(word));
    hanzi.WriteChar(' ');
    pos += len + 1;
    ++(weak_pick ? from_weak : others);
  }
  if (pos < wide) buf[pos] = 0;
}

int Prac_cz::GetPage() {
  if (buf[0] == 0) return 1;  // no word group could be found: end the run
  hanzi.SetColor(static_cast<unsigned char>(CharColor2));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top + 1);
  int pos = 0;
  while (pos < wide && buf[pos] != 0) {
    const unsigned char* word = buf + pos;
    int len = static_cast<int>(Length(word));
    for (int j = 0; j < len; j += 2) {
      DrawMarker(left + pos + j);
      // F1 shows the code of the whole word group.
      unsigned char whole[kMaxWordBytes + 1];
      std::memcpy(whole, word, len + 1);
      if (!AwaitCharacter(word[j], word[j + 1], whole, "※该词组的Sorvan是")) return 1;
      hanzi.WriteChar(word[j]);
      hanzi.WriteChar(word[j + 1]);
    }
    hanzi.WriteChar(' ');
    Sound::WarnSound();
    count += len;
    pos += len + 1;
  }
  return 0;
}

}  // namespace sv
