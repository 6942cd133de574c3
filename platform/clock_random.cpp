// Time of day, date, calendar seconds and the random generator.
#include <ctime>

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

void getdate(struct date* d) {
  const emu::Machine& m = machine();
  const long calendar = m.CalendarSeconds();
  // The time of day may be local time while the calendar seconds count from
  // the epoch in UTC: the difference, within a day, is the zone's offset,
  // and the date is the one of the calendar seconds moved by it.
  constexpr long kDay = 86400;
  long offset = static_cast<long>(m.hundredths_of_day() / 100) - ((calendar % kDay) + kDay) % kDay;
  if (offset > 14 * 3600) offset -= kDay;
  if (offset < -12 * 3600) offset += kDay;
  const std::time_t local = static_cast<std::time_t>(calendar + offset);
  std::tm tm{};
  ::gmtime_r(&local, &tm);
  d->da_year = tm.tm_year + 1900;
  d->da_mon = static_cast<unsigned char>(tm.tm_mon + 1);
  d->da_day = static_cast<unsigned char>(tm.tm_mday);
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
