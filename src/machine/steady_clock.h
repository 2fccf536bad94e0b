// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace orbitals {

// The monotonic clock that the screen's drawings, the terminal's escape timeout, the frames'
// pace and the tools' timings run on. Unlike the time of day (Clock), it never goes back.
using SteadyClock = std::chrono::steady_clock;

}  // namespace orbitals
