// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "machine/clock.h"
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/pacing_clock.h"
#include "machine/run_control.h"
#include "renderer/frame_renderer.h"
#include "renderer/scene.h"

namespace orbitals {

// How a person who wants to see the motion asks the animation to run.
struct WatchMode {
  int framesPerSecond = 0;  // at most this many frames a second; 0: as fast as they render
  bool loop = false;        // frame 0 again after the last one, until a key
};

// The program's own main procedure: sets up the screen and the palette, draws
// the 200 frames with a key poll after each, reports the frame rate and ends the run.
class AnimationDriver {
 public:
  // The classic run: every frame as fast as it renders, 200 of them.
  AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl);
  // The run as `watch` asks; pacingClock paces the frames when it asks for a rate.
  AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl, PacingClock& pacingClock,
                  WatchMode watch);

  // Ends the run through RunControl; does not come back.
  void run();

  // The frame counter: 200 after a complete run, else the last frame drawn.
  std::int16_t frame() const { return frame_; }
  // The frames the rate counts: the frame counter plus 200 for every time round the loop.
  std::int64_t framesCounted() const { return std::int64_t{kFrameCount} * completedLoops_ + frame_; }

 private:
  void loadColourRamp();
  void startPace();
  void keepPace();

  Display& display_;
  Keyboard& keyboard_;
  Clock& clock_;
  RunControl& runControl_;
  PacingClock* pacingClock_ = nullptr;
  WatchMode watch_;
  Scene scene_;
  CoarseGrid grid_;
  FastRenderer renderer_;
  std::int16_t frame_ = 0;
  std::int64_t completedLoops_ = 0;
  float startTime_ = 0;
  PacingClock::Duration framePeriod_{};
  PacingClock::Duration nextFrameDue_{};
};

}  // namespace orbitals
