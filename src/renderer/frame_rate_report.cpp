// SPDX-License-Identifier: MIT
#include "renderer/frame_rate_report.h"

#include "machine/number_text.h"
#include "renderer/platform_failure.h"

namespace orbitals {

namespace {
constexpr std::int16_t kReportColour = 255;
}

float frameRate(std::int64_t frames, float startTime, float now) {
  // For 400 frames between 10 s and 12.5 s, elapsed is 2.5 and the rate 160.
  long double elapsed = static_cast<long double>(now) - startTime;
  return static_cast<float>(static_cast<long double>(frames) / elapsed);
}

// Distinct clock readings lie 1/128 s apart or more: no count of frames a run can reach
// makes the quotient overflow.
std::optional<RunError> rateDivisionFault(std::int64_t frames, float startTime, float now) {
  // Unequal finite floats never have a zero difference, so this comparison settles whether the
  // divisor is zero.
  if (now != startTime) return std::nullopt;
  return frames == 0 ? RunError::kOverflow : RunError::kDivisionByZero;
}

void reportFrameRate(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl, std::int64_t frames,
                     float startTime) {
  if (!display.setTextColour(kReportColour)) failPlatformOperation(runControl);
  // Read once, so that the fault check and the division see the same elapsed time.
  const float now = clock.secondsSinceMidnight();
  // Where faults trap, frameRate's own division raises them; elsewhere it would quietly give an
  // infinity or NaN, so the fault is worked out beforehand.
  if (!runControl.floatingPointFaultsTrap()) {
    if (const std::optional<RunError> fault = rateDivisionFault(frames, startTime, now)) {
      failFloatingPointOperation(runControl, *fault);
    }
  }
  float rate = frameRate(frames, startTime, now);
  printNumberLine(display, rate);
  keyboard.waitKey();
}

}  // namespace orbitals
