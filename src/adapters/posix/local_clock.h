// SPDX-License-Identifier: MIT
#pragma once

#include "machine/clock.h"

namespace orbitals {

// The local time of day from the system's real-time clock (so libfaketime can set it).
class LocalClock final : public Clock {
 public:
  float secondsSinceMidnight() override;
};

}  // namespace orbitals
