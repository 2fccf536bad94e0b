// SPDX-License-Identifier: MIT
#include "renderer/platform_failure.h"

namespace orbitals {

// Must stay out of line: inlined, return address 0 would belong to the caller's own caller and
// name the wrong place.
void failPlatformOperation(RunControl& runControl) {
  runControl.raiseRunError(RunError::kIllegalFunctionCall, runControl.locationOf(__builtin_return_address(0)));
}

void failFloatingPointOperation(RunControl& runControl, RunError code) {
  runControl.raiseRunError(code, runControl.locationOf(__builtin_return_address(0)));
}

}  // namespace orbitals
