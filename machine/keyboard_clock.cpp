// The BIOS key buffer and the time of day.
#include "machine/machine.h"

namespace emu {

namespace {
constexpr uint32_t kHundredthsPerDay = 24u * 3600u * 100u;
}

void Machine::PushKey(KeyStroke k) { keys_.push_back(k); }

KeyStroke Machine::PopKey() {
  if (keys_.empty()) return KeyStroke{};
  KeyStroke k = keys_.front();
  keys_.pop_front();
  return k;
}

// Milliseconds short of a hundredth are carried over, so many small steps lose no time: 7 left
// plus 25 gives 3 hundredths and 2 left. Each midnight passed moves day_start_ on by 86400
// seconds, which keeps CalendarSeconds rising while the time of day wraps.
void Machine::AdvanceMs(uint32_t ms) {
  uint64_t total = static_cast<uint64_t>(sub_hundredth_ms_) + ms;
  sub_hundredth_ms_ = static_cast<uint32_t>(total % 10);
  uint64_t h = hundredths_ + total / 10;
  day_start_ += static_cast<long>(h / kHundredthsPerDay) * 86400L;
  hundredths_ = static_cast<uint32_t>(h % kHundredthsPerDay);
}

void Machine::SetTimeOfDay(int hour, int minute, int second, int hundredth) {
  long h = ((static_cast<long>(hour) * 60 + minute) * 60 + second) * 100L + hundredth;
  // A negative time becomes midnight and one past the day wraps; the date stays as it was.
  if (h < 0) h = 0;
  hundredths_ = static_cast<uint32_t>(h % kHundredthsPerDay);
  sub_hundredth_ms_ = 0;
}

uint32_t Machine::hundredths_of_day() const {
  // While a wall clock is set, the emulated time is ignored.
  return wall_clock_ ? wall_clock_().hundredths_of_day : hundredths_;
}

long Machine::CalendarSeconds() const {
  if (wall_clock_) return wall_clock_().calendar_seconds;
  return day_start_ + static_cast<long>(hundredths_ / 100);
}

}  // namespace emu

namespace emu {
KeyStroke Machine::PeekKey() const { return keys_.empty() ? KeyStroke{} : keys_.front(); }
}  // namespace emu
