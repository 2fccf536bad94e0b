#include "renderer/platform_failure.h"

#include "adapters/posix/floating_point_traps.h"

void failPlatformOperation(RunControl& runControl) {
  runControl.raiseRunError(RunError::kIllegalFunctionCall, locationOfAddress(__builtin_return_address(0)));
}

void failFloatingPointOperation(RunControl& runControl, RunError code) {
  runControl.raiseRunError(code, locationOfAddress(__builtin_return_address(0)));
}
