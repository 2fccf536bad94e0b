// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "renderer/frame_renderer.h"
#include "renderer/lane_kernels.h"
#include "renderer/sample_tracer.h"

namespace orbitals {

namespace {

void BM_TraceSampleAcrossTheScreen(benchmark::State& state) {
  Scene scene = buildScene();
  setFrame(scene, 50);
  int sx = 0;
  int sy = 24;
  for (auto _ : state) {
    ScreenPosition position = pixelPosition(sx, sy);
    benchmark::DoNotOptimize(traceSample(scene, position.px, position.py, nullptr));
    if (++sx == kScreenWidth) {
      sx = 0;
      sy = sy == 175 ? 24 : sy + 1;
    }
  }
}
BENCHMARK(BM_TraceSampleAcrossTheScreen);

// The picture area of frame 50, every pixel, traced as one batch per pixel row.
void BM_TraceSampleBatchAcrossTheScreen(benchmark::State& state, const LaneKernel* kernel) {
  if (!kernel->runsHere()) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  Scene scene = buildScene();
  setFrame(scene, 50);
  constexpr int kRowSamples = 304;
  RayBatch rays(kRowSamples);
  std::vector<std::int16_t> colour(roomWithPadding(kRowSamples)), signature(roomWithPadding(kRowSamples));
  int sy = 24;
  for (auto _ : state) {
    state.PauseTiming();  // the renderer computes the set-ups once per run
    rays.clear();
    for (int k = 0; k < kRowSamples; ++k) {
      const ScreenPosition position = pixelPosition(8 + k, sy);
      rays.append(position.px, position.py);
    }
    rays.padToLanes(kernel->lanes);
    kernel->setUp(scene, rays);
    state.ResumeTiming();
    kernel->trace(scene, rays, colour.data(), signature.data());
    benchmark::DoNotOptimize(colour.data());
    sy = sy == 175 ? 24 : sy + 1;
  }
  state.SetItemsProcessed(state.iterations() * kRowSamples);
}

// The primary rays of frame `frame`'s coarse samples (pass `coarse`) or of its
// re-traced pixels, all but the top-left one of each non-uniform block, as
// the renderer traces them, with their set-ups, padded for every kernel.
RayBatch passRays(const Scene& scene, bool coarse) {
  RayBatch pass(kBlockCount * 15);
  if (coarse) {
    for (int k = 0; k < kCoarseSampleCount; ++k) {
      const ScreenPosition position = coarseSamplePosition(k);
      pass.append(position.px, position.py);
    }
  } else {
    static CoarseGrid grid;
    static FramePixels pixels;
    renderFrameStraightforward(scene, grid, pixels);
    for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row)
      for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column)
        if (!isUniformBlock(grid, row, column))
          for (int n = 0; n < 15; ++n) {
            const BlockPixelOffset offset = retracedPixelOffset(n);
            const ScreenPosition position = pixelPosition(4 * column + offset.m, 4 * row + offset.j);
            pass.append(position.px, position.py);
          }
  }
  pass.padToLanes(kWidestGroup);
  kSse2LaneKernel.setUp(scene, pass);
  return pass;
}

struct FramePass {
  Scene scene;
  RayBatch rays;
};

// Every frame's pass, in order, built once for all the benchmarks that trace them.
const std::vector<FramePass>& animationPasses(bool coarse) {
  static std::vector<FramePass> passes[2];
  std::vector<FramePass>& frames = passes[coarse];
  if (frames.empty()) {
    for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
      Scene scene = buildScene();
      setFrame(scene, frame);
      frames.push_back({scene, passRays(scene, coarse)});
    }
  }
  return frames;
}

// One frame's pass after the other, all 200 in turn as a run traces them; the
// time per item is the time per sample. (A few frames over and over would
// let the processor learn the kernel's branches.)
void BM_Pass(benchmark::State& state, const LaneKernel* kernel, bool coarse) {
  if (!kernel->runsHere()) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  const std::vector<FramePass>& frames = animationPasses(coarse);
  std::vector<std::int16_t> colour(roomWithPadding(kBlockCount * 15)), signature(roomWithPadding(kBlockCount * 15));
  std::int64_t samples = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const FramePass& frame = frames[next];
    kernel->trace(frame.scene, frame.rays, colour.data(), coarse ? signature.data() : nullptr);
    benchmark::DoNotOptimize(colour.data());
    samples += frame.rays.count();
    next = (next + 1) % frames.size();
  }
  state.SetItemsProcessed(samples);
}

// Each kernel's benchmarks, named after its lanes.
const bool kKernelBenchmarks = [] {
  for (const LaneKernel* kernel : laneKernels()) {
    const std::string title(kernel->title);
    benchmark::RegisterBenchmark(("BM_TraceSampleBatchAcrossTheScreen/" + title).c_str(),
                                 BM_TraceSampleBatchAcrossTheScreen, kernel);
    benchmark::RegisterBenchmark(("BM_CoarseTrace/" + title).c_str(), BM_Pass, kernel, true);
    benchmark::RegisterBenchmark(("BM_RefinementTrace/" + title).c_str(), BM_Pass, kernel, false);
  }
  return true;
}();

void renderFrameFastest(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  static FastRenderer renderer;
  renderer.render(scene, grid, frameBuffer);
}

void renderFrameOneCallPerSample(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  renderFrameStraightforward(scene, grid, frameBuffer);
}

template <void (*render)(const Scene&, CoarseGrid&, FrameBuffer&)>
void BM_RenderFrame(benchmark::State& state) {
  static FrameBuffer frameBuffer;
  static CoarseGrid grid;
  Scene scene = buildScene();
  setFrame(scene, static_cast<std::int16_t>(state.range(0)));
  for (auto _ : state) {
    render(scene, grid, frameBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["tracerCalls"] = tracerCallsForFrame(countUniformBlocks(grid));
}
BENCHMARK(BM_RenderFrame<renderFrameOneCallPerSample>)
    ->Name("BM_RenderFrameStraightforward")
    ->Arg(0)
    ->Arg(50)
    ->Arg(150)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame<renderFrameFastest>)
    ->Name("BM_RenderFrame")
    ->Arg(0)
    ->Arg(50)
    ->Arg(150)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace orbitals
