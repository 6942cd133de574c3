// The two option dialogs: single-character practice level and sound.
#pragma once

namespace sv {

struct Set_para {
  int x, y, w, h;
};

class Set {
 public:
  static const Set_para para[4];
  void Sound();
  void Level();
};

}  // namespace sv
