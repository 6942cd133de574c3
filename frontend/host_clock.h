// The PC's clock in a window: the host's local time, read once at start as a
// PC reads its battery clock at boot, then moving on with the host's clock.
#pragma once

#include <chrono>
#include <functional>

#include "machine/machine.h"

namespace frontend {

class HostClock {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;
  explicit HostClock(Now now);
  emu::WallTime Read() const;

 private:
  Now now_;
  std::chrono::system_clock::time_point start_;
  long long start_ms_of_day_ = 0;  // local time of day at start_
};

}  // namespace frontend
