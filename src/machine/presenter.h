// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

#include "machine/frame_buffer.h"
#include "machine/palette.h"

// Stands in for the video adapter: shows the frame buffer through the palette at the
// screen's own pace. The program never calls it to draw: the run's loop calls update()
// whenever the program calls the platform (a key poll, a key wait), and the presenter
// redraws then if a redraw is due.
class Presenter {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Presenter() = default;
  // Starts showing; false when this presenter cannot show a picture here.
  virtual bool show(const FrameBuffer& pixels, const Palette& palette) = 0;
  // Takes the picture away and gives the console back as it was before show().
  virtual void restore() = 0;
  // Handles the screen's events and redraws if a redraw is due at `now`. Gives the time at
  // which it wants to be called again; Clock::time_point::max() when only an event of the
  // screen (or a change made by the program) can make a redraw due.
  virtual Clock::time_point update(Clock::time_point now) = 0;
};
