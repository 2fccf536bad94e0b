// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "machine/presented_picture.h"
#include "machine/presenter.h"

namespace orbitals {

// Shows the screen on the page's canvas, whose backing store is the 320 x 200 picture; the
// page scales it to 4:3 with square-edged pixels. The browser draws the canvas on its own
// animation frames, from the picture the last update() handed it.
class PagePresenter final : public Presenter {
 public:
  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  // Stops the drawing and leaves the canvas black.
  void restore() override;
  // Hands the browser the picture as it is now when it has drawn the one before: no more
  // often than it draws, as turning the picture into the canvas's colours takes a while.
  SteadyClock::time_point update(SteadyClock::time_point now) override;
  // Hands the browser the picture as it is now, before the program waits.
  void handOver();

 private:
  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  std::array<std::uint32_t, kFrameBufferSize> picture_{};  // 0xFFRRGGBB
};

}  // namespace orbitals
