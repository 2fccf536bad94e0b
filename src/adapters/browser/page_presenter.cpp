// SPDX-License-Identifier: MIT
#include "adapters/browser/page_presenter.h"

#include <emscripten/emscripten.h>

// The canvas's drawing, on the browser's animation frames: the picture handed over last, its
// 0xFFRRGGBB words turned into the canvas's R, G, B, A bytes. Gives false when the page has no
// canvas to draw on.
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(bool, startDrawingCanvas, (const std::uint32_t* picture), {
  const canvas = Module.canvas;
  const context = canvas ? canvas.getContext("2d") : null;
  if (!context) return false;
  const image = context.createImageData(320, 200);
  const out = new Uint32Array(image.data.buffer);
  const screen = { running: true, fresh: false };
  Module.screen = screen;
  const draw = () => {
    if (!screen.running) return;
    if (screen.fresh) {
      const argb = HEAPU32.subarray(picture >> 2, (picture >> 2) + 64000);
      for (let i = 0; i < 64000; ++i) {
        const word = argb[i];
        out[i] = (word & 0xff00ff00) | ((word >> 16) & 0xff) | ((word & 0xff) << 16);
      }
      context.putImageData(image, 0, 0);
      screen.fresh = false;
    }
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
  return true;
});

EM_JS(bool, canvasDrewLastPicture, (), { return !Module.screen.fresh; });

EM_JS(void, handPictureToCanvas, (), { Module.screen.fresh = true; });

EM_JS(void, stopDrawingCanvas, (), {
  Module.screen.running = false;
  const context = Module.canvas.getContext("2d");
  context.fillStyle = "#000";
  context.fillRect(0, 0, 320, 200);
});
// clang-format on

namespace orbitals {

bool PagePresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  if (!startDrawingCanvas(picture_.data())) return false;
  pixels_ = &pixels;
  palette_ = &palette;
  handOver();
  return true;
}

void PagePresenter::restore() {
  if (pixels_ == nullptr) return;
  stopDrawingCanvas();
  pixels_ = nullptr;
}

SteadyClock::time_point PagePresenter::update(SteadyClock::time_point) {
  if (pixels_ != nullptr && canvasDrewLastPicture()) handOver();
  return SteadyClock::time_point::max();
}

void PagePresenter::handOver() {
  if (pixels_ == nullptr) return;
  pictureToArgb(*pixels_, *palette_, picture_.data(), kScreenWidth);
  handPictureToCanvas();
}

}  // namespace orbitals
