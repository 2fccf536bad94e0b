// SPDX-License-Identifier: MIT
#pragma once

#include "machine/frame_buffer.h"
#include "machine/palette.h"
#include "machine/steady_clock.h"

namespace orbitals {

// What the display needs of whatever shows it: to start showing and to stop.
class DisplayOutput {
 public:
  virtual ~DisplayOutput() = default;
  // Starts showing; false when the picture cannot be shown here.
  virtual bool show(const FrameBuffer& pixels, const Palette& palette) = 0;
  // Takes the picture away and gives the console back as it was before show().
  virtual void restore() = 0;
};

// Stands in for the video adapter: shows the frame buffer through the palette at the
// screen's own pace. The program never calls it to draw: whoever drives it (the display's
// own thread on the desktop, the page's event pump in the browser) calls update(), and the
// presenter redraws then if a redraw is due.
class Presenter : public DisplayOutput {
 public:
  // Handles the screen's events and redraws if a redraw is due at `now`. Gives the time at
  // which it wants to be called again; SteadyClock::time_point::max() when only an event of the
  // screen (or a change made by the program) can make a redraw due.
  virtual SteadyClock::time_point update(SteadyClock::time_point now) = 0;
};

}  // namespace orbitals
