// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "renderer/frame_renderer.h"
#include "tools/lib/frame_hash.h"

namespace orbitals {

namespace {

// Measures how fast sixteen rendered animation frames are hashed, once with a fnv1a64 call per
// frame and once with a single fnv1a64Together call over them all. Both benchmarks read the same
// frames, rendered on first use and then kept, and both count iterations * kFrames *
// kFrameBufferSize bytes, so their rates compare directly.
constexpr int kFrames = 16;  // as many as orbitals-capture hashes at once

// Frames 0..15 of the animation: their border and shadows are runs of zeros.
const std::vector<FramePixels>& animationFrames() {
  // Built by whichever benchmark asks first, before its timing loop starts, so rendering stays out
  // of the measured time.
  static const std::vector<FramePixels> frames = [] {
    std::vector<FramePixels> rendered(kFrames);
    auto grid = std::make_unique<CoarseGrid>();
    FastRenderer renderer;
    Scene scene = buildScene();
    for (int frame = 0; frame < kFrames; ++frame) {
      rendered[frame].fill(0);
      setFrame(scene, static_cast<std::int16_t>(frame));
      renderer.render(scene, *grid, rendered[frame]);
    }
    return rendered;
  }();
  return frames;
}

void BM_HashSixteenFramesOneAfterTheOther(benchmark::State& state) {
  const std::vector<FramePixels>& frames = animationFrames();
  for (auto _ : state)
    for (const FramePixels& frame : frames) benchmark::DoNotOptimize(fnv1a64(frame));
  state.SetBytesProcessed(state.iterations() * kFrames * kFrameBufferSize);
}
BENCHMARK(BM_HashSixteenFramesOneAfterTheOther);

void BM_HashSixteenFramesSideBySide(benchmark::State& state) {
  const std::vector<FramePixels>& frames = animationFrames();
  std::array<const FramePixels*, kFrames> pictures;
  // The pointers stay good for the whole run: the vector is static and never changes once built.
  for (int k = 0; k < kFrames; ++k) pictures[k] = &frames[k];
  std::array<std::uint64_t, kFrames> hashes;
  for (auto _ : state) {
    fnv1a64Together(pictures, hashes);
    benchmark::DoNotOptimize(hashes.data());
  }
  state.SetBytesProcessed(state.iterations() * kFrames * kFrameBufferSize);
}
BENCHMARK(BM_HashSixteenFramesSideBySide);

}  // namespace

}  // namespace orbitals
