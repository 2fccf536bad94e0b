#include "renderer/frame_rate_report.h"

#include "machine/number_text.h"
#include "renderer/platform_failure.h"

namespace {
constexpr std::int16_t kReportColour = 255;
}

float frameRate(std::int16_t frame, float startTime, float now) {
  long double elapsed = static_cast<long double>(now) - startTime;
  return static_cast<float>(static_cast<long double>(frame) / elapsed);
}

void reportFrameRate(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl, std::int16_t frame,
                     float startTime) {
  if (!display.setTextColour(kReportColour)) failPlatformOperation(runControl);
  float rate = frameRate(frame, startTime, clock.secondsSinceMidnight());
  printNumberLine(display, rate);
  keyboard.waitKey();
}
