// Time of day, calendar seconds and the random generator.
#include "platform/platform.h"

namespace sv {

namespace {
uint32_t seed = 1;
}

void gettime(struct time* t) {
  const uint32_t h = machine().hundredths_of_day();
  t->ti_hour = static_cast<unsigned char>(h / 360000);
  t->ti_min = static_cast<unsigned char>(h / 6000 % 60);
  t->ti_sec = static_cast<unsigned char>(h / 100 % 60);
  t->ti_hund = static_cast<unsigned char>(h % 100);
}

long time(long* t) {
  const long now = machine().CalendarSeconds();
  if (t) *t = now;
  return now;
}

void srand(unsigned s) { seed = s; }

int rand() {
  seed = seed * 22695477u + 1u;
  return static_cast<int>((seed >> 16) & 0x7FFF);
}

int random(int n) {
  if (n == 0) return 0;
  return static_cast<int>(static_cast<int32_t>(rand()) * n / 32768);
}

void randomize() { srand(static_cast<unsigned>(time(nullptr)) & 0xFFFFu); }

}  // namespace sv
