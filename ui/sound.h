#pragma once

namespace sv {

class Sound {
 public:
  static int turn;  // 0 off, 1 on; set only by the sound option
  // Sound off, as a fresh run finds it. Part of the run-wide reset
  // (shell/run_state.h).
  static void Reset();
  static void GenSound(unsigned fre, unsigned time);
  static void WarnSound();
};

}  // namespace sv
