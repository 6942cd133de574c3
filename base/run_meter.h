// A timed run's figures: the whole seconds since it started on the PC's time
// of day, and its speed, its count times its factor over those seconds. The
// drills, the tests, their history lines and the live figures all take them
// from here.
#pragma once

namespace sv {

// `Time` is the platform's struct time (ti_hour, ti_min, ti_sec); taken as a
// parameter so this needs nothing above base/. Hundredths are not used.
template <class Time>
long SecondOfDay(const Time& t) {
  return t.ti_hour * 3600L + t.ti_min * 60L + t.ti_sec;
}

class RunMeter {
 public:
  RunMeter() = default;
  // A run started at `start`, whose speed per minute is its count times
  // `factor` over the seconds (60 for items, 30 for bytes two to a character).
  template <class Time>
  RunMeter(const Time& start, int factor) : start_s_(SecondOfDay(start)), factor_(factor) {}

  // The seconds from the start to `now`. A run that crosses midnight would
  // give a negative difference; a day is added so the speed stays meaningful.
  template <class Time>
  long SecondsTo(const Time& now) const {
    long d = SecondOfDay(now) - start_s_;
    if (d < 0) d += 24L * 3600L;
    return d;
  }

  // count * factor / seconds, truncated; 0 within the first second.
  long Speed(long count, long seconds) const {
    return seconds == 0 ? 0 : count * factor_ / seconds;
  }

 private:
  long start_s_ = 0;
  int factor_ = 0;
};

}  // namespace sv
