#pragma once

#include "machine/pacing_clock.h"

// The system's monotonic clock: it goes on while the process is stopped and is not set
// by anyone, so the pace neither jumps with the time of day nor drifts.
class MonotonicPacingClock final : public PacingClock {
 public:
  Duration now() override;
  void waitUntil(Duration deadline) override;
};
