// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "machine/run_control.h"

namespace orbitals {

// "\r\n<message> in module ORBITALS at address SSSS:OOOO\r\n", as every run control writes
// the report of a run-time error.
std::string errorReport(RunError code, ErrorLocation location);

// The prompt after the report on the console, answered by any key.
inline constexpr std::string_view kErrorReportPrompt = "Hit any key to return to system";

}  // namespace orbitals
