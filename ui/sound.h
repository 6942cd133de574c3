#pragma once

namespace sv {

class Sound {
 public:
  static int turn;  // 0 off, 1 on; set only by the sound option
  static void GenSound(unsigned fre, unsigned time);
  static void WarnSound();
};

}  // namespace sv
