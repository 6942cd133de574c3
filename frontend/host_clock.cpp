/*
 * Keeps the time of day by adding the time elapsed since construction to the local time read then,
 * so a later change of UTC offset does not move it. Calendar seconds come from the current host
 * time instead.
 */
#include "frontend/host_clock.h"

#include <ctime>

namespace frontend {

namespace {
constexpr long long kMsPerDay = 24LL * 3600 * 1000;
}

HostClock::HostClock(Now now) : now_(std::move(now)), start_(now_()) {
  const std::time_t t = std::chrono::system_clock::to_time_t(start_);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      start_ - std::chrono::system_clock::from_time_t(t))
                      .count();
  start_ms_of_day_ = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

emu::WallTime HostClock::Read() const {
  const auto now = now_();
  const long long since = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
  // The double remainder keeps the result within one day even if the host clock is set back: 1000
  // ms at start and -2000 ms elapsed give 86399000.
  const long long ms_of_day = ((start_ms_of_day_ + since) % kMsPerDay + kMsPerDay) % kMsPerDay;
  emu::WallTime w;
  w.hundredths_of_day = static_cast<uint32_t>(ms_of_day / 10);
  w.calendar_seconds = static_cast<long>(std::chrono::system_clock::to_time_t(now));
  return w;
}

}  // namespace frontend
