// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "machine/frame_buffer.h"
#include "renderer/frame_renderer.h"

namespace orbitals {

// One frame as it stands once it is drawn.
struct RenderedFrame {
  int frame = 0;
  const FramePixels& pixels;
  const CoarseGrid& grid;  // tells which blocks were uniform
  int uniformBlocks = 0;
  std::uint64_t hash = 0;  // fnv1a64 of the pixels
};

// The renderer of the headless tools, chosen by name: "straightforward" (one
// long-double traceSample call per sample), a lane kernel's name ("sse2",
// "avx2" or "avx512"; "neon" on 64-bit ARM: the fast renderer on those lanes),
// or "" for the fast renderer on the widest lanes this machine has.
class ChosenRenderer {
 public:
  // Throws std::invalid_argument for another name or lanes the machine lacks.
  explicit ChosenRenderer(std::string_view name);
  // The one the environment variable ORBITALS_RENDERER names, or "" when it is not set.
  static ChosenRenderer fromEnvironment();

  // Gets ready for frames with this scene's camera and ground.
  void prepare(const Scene& scene);
  // Draws the current frame of `scene` into `pixels` and returns its number
  // of uniform blocks; threads may call it side by side, each with its own
  // scratch, once prepare has seen the scene's camera and ground.
  int render(FrameScratch& scratch, const Scene& scene, CoarseGrid& grid, FramePixels& pixels) const;

 private:
  std::optional<FastRenderer> fast_;  // empty: the straightforward renderer
};

// Renders frames firstFrame..lastFrame with ChosenRenderer::fromEnvironment() and
// hands them to `onFrame` in order, each exactly as the animation draws it: a
// frame rewrites every pixel of the picture area and every grid cell it reads,
// and the border stays 0, so no frame depends on those before it. With
// several threads, whole frames are rendered side by side. Returns the time
// the rendering took: with one thread the sum over the frames' drawing,
// with more the wall-clock time from the first frame's start to the last
// frame's end.
double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame,
                           int threads = 1);

}  // namespace orbitals
