#include "ui/getkey.h"

#include "platform/platform.h"

namespace sv {

int GetKey() {
  const int ch = getch();
  if (ch != 0) return ch;
  // An extended key (or a key of character code 0): the scan code follows.
  return 256 + getch();
}

}  // namespace sv
