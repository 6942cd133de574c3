// The three timed drills: roots, single characters and word groups.
#pragma once

#include "ui/window.h"

namespace sv {

struct Prac_para {
  int left, top, wide, CharBkColor, CharColor1, CharColor2;
};

class Practice {
 public:
  static const Prac_para prac_para[4];
  static Window prac_win;
  unsigned char buf[100] = {0};
  int left = 0;
  int top = 0;
  int wide = 0;
  int CharBkColor = 0;
  int CharColor1 = 0;
  int CharColor2 = 0;
  int count = 0;

  void Init();
};

class Prac_zy : public Practice {
 public:
  void Play();
  void SetPage();
  int GetPage();
};

class Prac_dz : public Practice {
 public:
  static int level;
  void Play();
  void SetPage();
  int GetPage();
};

class Prac_cz : public Practice {
 public:
  void Play();
  void SetPage();
  int GetPage();
  void GetCZ(unsigned char* buf);
};

}  // namespace sv
