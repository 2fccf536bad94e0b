// SPDX-License-Identifier: MIT
#include "adapters/posix/local_clock.h"

#include <ctime>

#include "adapters/posix/floating_point_traps.h"

namespace orbitals {

// Reads the real-time clock and splits it into local time with traps off; nanoseconds are cut to
// hundredths, so 987,654,321 gives 98.
float LocalClock::secondsSinceMidnight() {
  timespec now{};
  std::tm local{};
  {
    const FloatingPointTrapsOff trapsOff;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
  }
  return secondsFromTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000));
}

}  // namespace orbitals
