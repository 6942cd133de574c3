// Elapsed whole seconds between two readings of the time of day.
#pragma once

#include "shell/platform/platform.h"

namespace sv {

// Hundredths are not used. A run that crosses midnight would give a negative
// difference; a day is added so the speed stays meaningful.
inline long ElapsedSeconds(const struct time& t1, const struct time& t2) {
  long s1 = t1.ti_hour * 3600L + t1.ti_min * 60L + t1.ti_sec;
  long s2 = t2.ti_hour * 3600L + t2.ti_min * 60L + t2.ti_sec;
  long d = s2 - s1;
  if (d < 0) d += 24L * 3600L;
  return d;
}

}  // namespace sv
