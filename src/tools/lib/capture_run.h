// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>

#include "tools/lib/capture_options.h"

namespace orbitals {

inline constexpr int kExitDone = cli::kExitSuccess;
inline constexpr int kExitWriteFailed = cli::kExitFailure;

// Carries out the capture the options ask for; reports failures on `errors`
// and returns the exit status.
int runCapture(const CaptureOptions& options, std::FILE* errors);

}  // namespace orbitals
