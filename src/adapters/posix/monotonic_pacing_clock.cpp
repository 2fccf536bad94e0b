/*
 * Reads the monotonic clock and sleeps until an absolute deadline on that same clock, with
 * floating-point traps off around the calls.
 */
#include "adapters/posix/monotonic_pacing_clock.h"

#include <cerrno>
#include <ctime>

#include "adapters/posix/floating_point_traps.h"

namespace {

constexpr long kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

PacingClock::Duration MonotonicPacingClock::now() {
  timespec now{};
  {
    const FloatingPointTrapsOff trapsOff;
    clock_gettime(CLOCK_MONOTONIC, &now);
  }
  return std::chrono::seconds(now.tv_sec) + Duration(now.tv_nsec);
}

void MonotonicPacingClock::waitUntil(Duration deadline) {
  timespec until{};
  // The nanosecond field must stay below one second, so 2,500,000,000 is split into 2 s and
  // 500,000,000 ns.
  until.tv_sec = static_cast<time_t>(deadline.count() / kNanosecondsPerSecond);
  until.tv_nsec = static_cast<long>(deadline.count() % kNanosecondsPerSecond);
  const FloatingPointTrapsOff trapsOff;
  // A signal handler cuts the sleep short; the deadline stays.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}
