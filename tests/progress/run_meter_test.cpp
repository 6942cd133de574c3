// The meter every run takes its seconds and speed from, for its result
// window, its history line and the window's title.
#include <gtest/gtest.h>

#include "base/run_meter.h"
#include "platform/platform.h"

namespace {

// The fields not set here stay zero from t{}, so a run over midnight shows only as a now earlier
// than its start.
struct sv::time At(int hour, int min, int sec, int hund = 0) {
  struct sv::time t{};
  t.ti_hour = static_cast<unsigned char>(hour);
  t.ti_min = static_cast<unsigned char>(min);
  t.ti_sec = static_cast<unsigned char>(sec);
  t.ti_hund = static_cast<unsigned char>(hund);
  return t;
}

TEST(RunMeter, GivenAStartAndANowThenTheSecondsAndTheSpeedAreWholeAndTruncated) {
  struct Case {
    const char* what;
    struct sv::time start, now;
    int factor;
    long count, seconds, speed;
  };
  // The speed is count times factor over whole seconds, rounded down: 42 x 60 / 65 = 38.8 gives
  // 38, and 7 x 30 / 4 = 52.5 gives 52, a factor of 30 halving the bytes. The second row lasts one
  // hundredth yet counts a second, as only the second fields are compared.
  const Case cases[] = {
      {"no second yet: no speed", At(10, 0, 0, 10), At(10, 0, 0, 90), 60, 5, 0, 0},
      {"hundredths are not counted", At(10, 0, 0, 99), At(10, 0, 1, 0), 60, 1, 1, 60},
      {"items a minute, truncated", At(10, 0, 0), At(10, 1, 5), 60, 42, 65, 38},
      {"bytes two to a character", At(10, 0, 0), At(10, 0, 4), 30, 7, 4, 52},
      {"into the next hour", At(9, 59, 59), At(10, 0, 1), 60, 1, 2, 30},
      {"across midnight", At(23, 59, 50), At(0, 0, 10), 60, 20, 20, 60},
  };
  for (const Case& c : cases) {
    const sv::RunMeter meter(c.start, c.factor);
    const long seconds = meter.SecondsTo(c.now);
    EXPECT_EQ(seconds, c.seconds) << c.what;
    EXPECT_EQ(meter.Speed(c.count, seconds), c.speed) << c.what;
  }
}

}  // namespace
