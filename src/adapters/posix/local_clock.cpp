#include "adapters/posix/local_clock.h"

#include <ctime>

#include "adapters/posix/floating_point_traps.h"

float secondsFromTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  const long hundredthsSinceMidnight = ((hours * 60L + minutes) * 60L + seconds) * 100L + hundredths;
  return static_cast<float>(static_cast<long double>(hundredthsSinceMidnight) / 100.0L);
}

float LocalClock::secondsSinceMidnight() {
  timespec now{};
  std::tm local{};
  {
    const FloatingPointTrapsOff trapsOff;
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &local);
  }
  return secondsFromTimeOfDay(local.tm_hour, local.tm_min, local.tm_sec,
                              static_cast<int>(now.tv_nsec / 10'000'000));
}
