// SPDX-License-Identifier: MIT
#pragma once

#include "machine/clock.h"

namespace orbitals {

// The local time of day as the browser tells it.
class PageClock final : public Clock {
 public:
  float secondsSinceMidnight() override;
};

}  // namespace orbitals
