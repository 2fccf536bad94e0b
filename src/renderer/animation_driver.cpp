// SPDX-License-Identifier: MIT
#include "renderer/animation_driver.h"

#include <algorithm>
#include <chrono>

#include "renderer/colour_ramp.h"
#include "renderer/frame_rate_report.h"
#include "renderer/platform_failure.h"

namespace orbitals {

AnimationDriver::AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl)
    : display_(display), keyboard_(keyboard), clock_(clock), runControl_(runControl) {}

AnimationDriver::AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl,
                                 PacingClock& pacingClock, WatchMode watch)
    : display_(display),
      keyboard_(keyboard),
      clock_(clock),
      runControl_(runControl),
      pacingClock_(watch.framesPerSecond > 0 ? &pacingClock : nullptr),
      watch_(watch) {}

void AnimationDriver::loadColourRamp() {
  display_.setPaletteWriteIndex(0);
  for (const PaletteEntry& entry : buildColourRamp()) {
    display_.writePaletteComponent(entry.r);
    display_.writePaletteComponent(entry.g);
    display_.writePaletteComponent(entry.b);
  }
}

void AnimationDriver::startPace() {
  if (pacingClock_ == nullptr) return;
  framePeriod_ = PacingClock::Duration(std::chrono::seconds(1)) / watch_.framesPerSecond;
  nextFrameDue_ = pacingClock_->now();
}

// Frame k is due k periods after the start, however long a frame took: a frame that comes
// a little late (the machine busy for a moment) is followed by the next ones as soon as they
// are drawn until the pace is kept again. One that comes later than a whole period and a
// tenth of a second (a slow machine, the program stopped for a while) is not made up for by
// hurrying the next ones: the pace starts again from it.
void AnimationDriver::keepPace() {
  if (pacingClock_ == nullptr) return;
  constexpr PacingClock::Duration kMostCaughtUp = std::chrono::milliseconds(100);
  nextFrameDue_ += framePeriod_;
  const PacingClock::Duration now = pacingClock_->now();
  if (now >= nextFrameDue_ + std::max(framePeriod_, kMostCaughtUp)) {
    nextFrameDue_ = now;
  } else {
    pacingClock_->waitUntil(nextFrameDue_);
  }
}

void AnimationDriver::run() {
  if (!display_.enterGraphicsMode()) failPlatformOperation(runControl_);
  loadColourRamp();
  scene_ = buildScene();
  startTime_ = clock_.secondsSinceMidnight();
  startPace();

  for (frame_ = 0;;) {
    setFrame(scene_, frame_);
    renderer_.render(scene_, grid_, display_.frameBuffer());
    keepPace();
    if (!keyboard_.pollKey().empty()) break;
    if (++frame_ < kFrameCount) continue;
    if (!watch_.loop) break;
    frame_ = 0;
    ++completedLoops_;
  }

  reportFrameRate(display_, keyboard_, clock_, runControl_, framesCounted(), startTime_);
  runControl_.endRun();
}

}  // namespace orbitals
