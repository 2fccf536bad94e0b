#pragma once

#include "machine/presenter.h"

// Shows the screen on the page's canvas, whose backing store is the 320 x 200 picture. The
// browser redraws it on each of its animation frames from the frame buffer and the palette as
// they are at that moment; the page scales it to 4:3 with square-edged pixels.
class PagePresenter final : public Presenter {
 public:
  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  // Stops the redrawing and leaves the canvas black.
  void restore() override;
};
