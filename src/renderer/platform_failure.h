// SPDX-License-Identifier: MIT
#pragma once

#include "machine/run_control.h"

namespace orbitals {

// Ends the run with "Illegal function call" for a platform operation that could
// not do what it was asked; the location is the point just behind the caller's check.
__attribute__((noinline)) void failPlatformOperation(RunControl& runControl);

// Ends the run with the report of a floating-point fault that a check found before the
// operation, where faults do not trap; the location is the point just behind the check.
__attribute__((noinline)) void failFloatingPointOperation(RunControl& runControl, RunError code);

}  // namespace orbitals
