// SPDX-License-Identifier: MIT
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
  std::uint64_t hash = 0;  // fnv1a64 of the pixels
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

// Renders frames firstFrame..lastFrame with frameRendererFromEnvironment() and
// hands them to `onFrame` in order, each exactly as the animation draws it: a
// frame rewrites every pixel of the picture area and every grid cell it reads,
// and the border stays 0, so no frame depends on those before it. With
// several threads, whole frames are rendered side by side. Returns the time
// the rendering took: with one thread the sum over the renderFrame calls,
// with more the wall-clock time from the first frame's start to the last
// frame's end.
double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame,
                           int threads = 1);
