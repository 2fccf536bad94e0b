#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "machine/frame_buffer.h"
#include "renderer/frame_renderer.h"

using FramePixels = std::array<std::uint8_t, kFrameBufferSize>;

// One frame as it stands once renderFrame has drawn it.
struct RenderedFrame {
  int frame = 0;
  const FramePixels& pixels;
  const CoarseGrid& grid;  // tells which blocks were uniform
};

// Renders frames 0..lastFrame in order into one frame buffer that starts all
// zeros, as the animation does, and hands frames firstFrame..lastFrame to
// `onFrame`. Returns the time renderFrame took over all the frames rendered.
double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame);
