#pragma once

#include "machine/frame_buffer.h"
#include "machine/palette.h"

// Stands in for the video adapter: shows the frame buffer through the palette
// continuously, at the screen's own pace; the program never waits for it.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Starts showing; false when this presenter cannot show a picture here.
  virtual bool show(const FrameBuffer& pixels, const Palette& palette) = 0;
  // Takes the picture away and gives the console back as it was before show().
  virtual void restore() = 0;
};
