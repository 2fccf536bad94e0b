#pragma once

#include <cstdio>

#include "tools/lib/capture_options.h"

inline constexpr int kExitDone = 0;
inline constexpr int kExitWriteFailed = 1;
inline constexpr int kExitBadArguments = 2;

// Carries out the capture the options ask for (not Help); reports failures on
// `errors` and returns the exit status.
int runCapture(const CaptureOptions& options, std::FILE* errors);
