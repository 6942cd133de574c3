// The free test: typing of one's own, timed.
#pragma once

#include "typing_test/testsorvan.h"

namespace sv {

class Testfree : public Sorvantest {
 public:
  void Play();
  int _Play();
  int GetPageFree();
  int GetLineFree(int line);
};

}  // namespace sv
