#include "renderer/frame_rate_report.h"

#include "machine/number_text.h"
#include "renderer/platform_failure.h"

namespace {
constexpr std::int16_t kReportColour = 255;
}

float frameRate(std::int64_t frames, float startTime, float now) {
  long double elapsed = static_cast<long double>(now) - startTime;
  return static_cast<float>(static_cast<long double>(frames) / elapsed);
}

void reportFrameRate(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl, std::int64_t frames,
                     float startTime) {
  if (!display.setTextColour(kReportColour)) failPlatformOperation(runControl);
  float rate = frameRate(frames, startTime, clock.secondsSinceMidnight());
  printNumberLine(display, rate);
  keyboard.waitKey();
}
