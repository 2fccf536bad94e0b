#pragma once

#include <cstdint>

#include "machine/clock.h"
#include "machine/display.h"
#include "machine/keyboard.h"
#include "machine/run_control.h"
#include "renderer/frame_renderer.h"
#include "renderer/scene.h"

// The program's own main procedure: sets up the screen and the palette, draws
// the 200 frames with a key poll after each, reports the frame rate and ends the run.
class AnimationDriver {
 public:
  AnimationDriver(Display& display, Keyboard& keyboard, Clock& clock, RunControl& runControl);

  // Ends the run through RunControl; does not come back.
  void run();

  // The frame counter: 200 after a complete run, else the last frame drawn.
  std::int16_t frame() const { return frame_; }

 private:
  void loadColourRamp();

  Display& display_;
  Keyboard& keyboard_;
  Clock& clock_;
  RunControl& runControl_;
  Scene scene_;
  CoarseGrid grid_;
  std::int16_t frame_ = 0;
  float startTime_ = 0;
};
