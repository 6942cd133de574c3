// Single-character practice: random GB2312 characters entered through the
// composer.

#include <algorithm>
#include <string>

#include "engine/ssorvan.h"
#include "hanzi/hanzi.h"
#include "lessons/practice.h"
#include "platform/platform.h"
#include "ui/getkey.h"
#include "ui/sound.h"

namespace sv {

namespace {

const PracticeTexts kCharTexts = {
    "单字练习：  F1 ～ 帮助；ESC ～ 退出",
    "单字输入速度",
    "您的速度是每分钟 %d 个汉字",
    60,
    &User::dzlx,
    RunKind::Characters,
};

constexpr int kLevel1Chars = 3755;        // rows 0xB0..0xD7
constexpr int kAllChars = 6763;           // rows 0xB0..0xF7
constexpr int kEmptyAtEndOfLevel1 = 5;    // 0xD7FA..0xD7FE hold no character
constexpr int kCharsPerRow = 94;

}  // namespace

int Prac_dz::level = 0;

void Prac_dz::Play() { Run(*this, kCharTexts); }

void Prac_dz::SetPage() {
  hanzi.SetColor(static_cast<unsigned char>(CharColor1));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top);
  // With weak characters left, half the places (rounded up) hold them, at
  // places drawn at random; without, every place is drawn as always.
  const int places = wide / 2;
  int weak_places = std::min(static_cast<int>(weak.size()), (places + 1) / 2);
  for (int i = 0; i < wide; i += 2) {
    if (weak_places > 0 && random(places - i / 2) < weak_places) {
      const std::string ch = TakeWeak();
      buf[i] = static_cast<unsigned char>(ch[0]);
      buf[i + 1] = static_cast<unsigned char>(ch[1]);
      --weak_places;
    } else {
      int k;
      if (level == 0) {
        k = random(kLevel1Chars);
      } else {
        k = random(kAllChars);
        if (k >= kLevel1Chars) k += kEmptyAtEndOfLevel1;
      }
      buf[i] = static_cast<unsigned char>(0xB0 + k / kCharsPerRow);
      buf[i + 1] = static_cast<unsigned char>(0xA1 + k % kCharsPerRow);
    }
    hanzi.WriteChar(buf[i]);
    hanzi.WriteChar(buf[i + 1]);
  }
}

int Prac_dz::GetPage() {
  hanzi.SetColor(static_cast<unsigned char>(CharColor2));
  hanzi.SetBkColor(static_cast<unsigned char>(CharBkColor));
  hanzi.GotoXY(left, top + 1);
  for (int i = 0; i < wide; i += 2) {
    DrawMarker(left + i);
    unsigned char ch[3] = {buf[i], buf[i + 1], 0};
    if (!AwaitCharacter(buf[i], buf[i + 1], ch, "※该单字的Sorvan是")) return 1;
    hanzi.WriteChar(buf[i]);
    hanzi.WriteChar(buf[i + 1]);
    Sound::WarnSound();
    ++count;
  }
  return 0;
}

}  // namespace sv
