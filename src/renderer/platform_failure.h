#pragma once

#include "machine/run_control.h"

// Ends the run with "Illegal function call" for a platform operation that could
// not do what it was asked; the location is the point just behind the caller's check.
__attribute__((noinline)) void failPlatformOperation(RunControl& runControl);
