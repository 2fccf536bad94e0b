#include "adapters/browser/page_presenter.h"

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>

// The frame buffer's words hold its pixels in order (WebAssembly is little-endian), and each
// palette entry is one word r | g << 8 | b << 16. `widened` maps a 6-bit component to 8 bits.
// Gives false when the page has no canvas to draw on.
EM_JS(bool, startDrawingCanvas, (const void* pixels, const void* palette, const std::uint8_t* widened), {
  const canvas = Module.canvas;
  const context = canvas ? canvas.getContext("2d") : null;
  if (!context) return false;
  const widen = HEAPU8.slice(widened, widened + 64);
  const image = context.createImageData(320, 200);
  const out = new Uint32Array(image.data.buffer);
  const colours = new Uint32Array(256);
  const screen = { running: true };
  Module.screen = screen;
  const draw = () => {
    if (!screen.running) return;
    const entries = HEAPU32.subarray(palette >> 2, (palette >> 2) + 256);
    for (let i = 0; i < 256; ++i) {
      const entry = entries[i];
      colours[i] = 0xff000000 | widen[(entry >> 16) & 63] << 16 | widen[(entry >> 8) & 63] << 8 | widen[entry & 63];
    }
    const indices = HEAPU8.subarray(pixels, pixels + 64000);
    for (let i = 0; i < 64000; ++i) out[i] = colours[indices[i]];
    context.putImageData(image, 0, 0);
    requestAnimationFrame(draw);
  };
  draw();
  return true;
});

EM_JS(void, stopDrawingCanvas, (), {
  if (Module.screen) Module.screen.running = false;
  const context = Module.canvas.getContext("2d");
  context.fillStyle = "#000";
  context.fillRect(0, 0, 320, 200);
});

bool PagePresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  static const std::array<std::uint8_t, 64> widened = [] {
    std::array<std::uint8_t, 64> table{};
    for (int component = 0; component < 64; ++component) {
      table[component] = componentTo8Bit(static_cast<std::uint8_t>(component));
    }
    return table;
  }();
  return startDrawingCanvas(&pixels, &palette, widened.data());
}

void PagePresenter::restore() { stopDrawingCanvas(); }
