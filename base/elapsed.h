// Elapsed whole seconds between two readings of the time of day.
#pragma once

namespace sv {

// `Time` is the platform's struct time (ti_hour, ti_min, ti_sec); taken as a
// parameter so this helper needs nothing above base/. Hundredths are not
// used. A run that crosses midnight would give a negative difference; a day
// is added so the speed stays meaningful.
template <class Time>
long ElapsedSeconds(const Time& t1, const Time& t2) {
  long s1 = t1.ti_hour * 3600L + t1.ti_min * 60L + t1.ti_sec;
  long s2 = t2.ti_hour * 3600L + t2.ti_min * 60L + t2.ti_sec;
  long d = s2 - s1;
  if (d < 0) d += 24L * 3600L;
  return d;
}

}  // namespace sv
