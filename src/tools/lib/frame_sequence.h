#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/frame_buffer.h"
#include "renderer/frame_renderer.h"

// One frame as it stands once renderFrame has drawn it.
struct RenderedFrame {
  int frame = 0;
  const FramePixels& pixels;
  const CoarseGrid& grid;  // tells which blocks were uniform
  int uniformBlocks = 0;
};

// Draws the current frame of a scene into a picture and returns its number of uniform blocks.
using FramePixelsRenderer = int (*)(const Scene& scene, CoarseGrid& grid, FramePixels& pixels);

// The renderer named `name`: "straightforward" (one long-double traceSample
// call per sample), "sse2", "avx2" or "avx512" (the fast renderer on those
// lanes), or "" for the fast renderer on the widest lanes this machine has.
// Throws std::invalid_argument for another name or lanes the machine lacks.
FramePixelsRenderer frameRendererNamed(std::string_view name);
// frameRendererNamed of the environment variable ORBITALS_RENDERER, or of "" when it is not set.
FramePixelsRenderer frameRendererFromEnvironment();

// Renders frames 0..lastFrame in order into one frame buffer that starts all
// zeros, as the animation does, and hands frames firstFrame..lastFrame to
// `onFrame`. Returns the time renderFrame took over all the frames rendered.
double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame);
