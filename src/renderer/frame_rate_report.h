// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "machine/clock.h"
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/run_control.h"

namespace orbitals {

// Prints frames / (now - startTime) near white at the top-left and waits for a key.
// frames is the frame counter, plus 200 for every time round a loop.
// A zero elapsed time faults in the division and ends the run with a report.
void reportFrameRate(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl, std::int64_t frames,
                     float startTime);

// The rate as the report forms it: the difference and the quotient carried with a
// 64-bit significand, only the quotient rounded to a 32-bit float.
float frameRate(std::int64_t frames, float startTime, float now);

// The fault that frameRate's division would raise: zero divided by zero is an invalid
// operation, reported as an overflow; any other count divided by zero a division by zero.
std::optional<RunError> rateDivisionFault(std::int64_t frames, float startTime, float now);

}  // namespace orbitals
