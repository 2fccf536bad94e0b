#include "renderer/animation_driver.h"

#include "renderer/colour_ramp.h"
#include "renderer/frame_rate_report.h"
#include "renderer/platform_failure.h"

AnimationDriver::AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl)
    : display_(display), keyboard_(keyboard), clock_(clock), runControl_(runControl) {}

void AnimationDriver::loadColourRamp() {
  display_.setPaletteWriteIndex(0);
  for (const PaletteEntry& entry : buildColourRamp()) {
    display_.writePaletteComponent(entry.r);
    display_.writePaletteComponent(entry.g);
    display_.writePaletteComponent(entry.b);
  }
}

void AnimationDriver::run() {
  if (!display_.enterGraphicsMode()) failPlatformOperation(runControl_);
  loadColourRamp();
  scene_ = buildScene();
  startTime_ = clock_.secondsSinceMidnight();

  for (frame_ = 0; frame_ < kFrameCount; ++frame_) {
    setFrame(scene_, frame_);
    renderFrame(scene_, grid_, display_.frameBuffer());
    if (!keyboard_.pollKey().empty()) break;
  }

  reportFrameRate(display_, keyboard_, clock_, runControl_, frame_, startTime_);
  runControl_.endRun();
}
