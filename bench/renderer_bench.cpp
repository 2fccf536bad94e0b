// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <vector>

#include "renderer/batch_tracer.h"
#include "renderer/frame_renderer.h"
#include "renderer/sample_tracer.h"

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
template <SampleBatchTracer traceSamples>
void BM_TraceSampleBatchAcrossTheScreen(benchmark::State& state) {
  if ((traceSamples == traceSampleBatchAvx2 && !cpuHasAvx2()) ||
      (traceSamples == traceSampleBatchAvx512 && !cpuHasAvx512())) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  Scene scene = buildScene();
  setFrame(scene, 50);
  constexpr int kRowSamples = 304;
  std::vector<float> px(kRowSamples), py(kRowSamples), dx(kRowSamples), dy(kRowSamples), dz(kRowSamples),
      groundRoot(kRowSamples);
  const PrimaryRays rays{px.data(), py.data(), dx.data(), dy.data(), dz.data(), groundRoot.data()};
  std::vector<std::int16_t> colour(kRowSamples), signature(kRowSamples);
  int sy = 24;
  for (auto _ : state) {
    state.PauseTiming();  // the renderer computes the set-ups once per run
    for (int k = 0; k < kRowSamples; ++k) {
      const ScreenPosition position = pixelPosition(8 + k, sy);
      const PrimaryRaySetUp setUp = primaryRaySetUp(scene, position.px, position.py);
      px[k] = position.px;
      py[k] = position.py;
      dx[k] = setUp.dx;
      dy[k] = setUp.dy;
      dz[k] = setUp.dz;
      groundRoot[k] = setUp.groundRoot;
    }
    state.ResumeTiming();
    traceSamples(scene, kRowSamples, rays, colour.data(), signature.data());
    benchmark::DoNotOptimize(colour.data());
    sy = sy == 175 ? 24 : sy + 1;
  }
  state.SetItemsProcessed(state.iterations() * kRowSamples);
}
BENCHMARK(BM_TraceSampleBatchAcrossTheScreen<traceSampleBatchSse2>)->Name("BM_TraceSampleBatchAcrossTheScreen/SSE2");
BENCHMARK(BM_TraceSampleBatchAcrossTheScreen<traceSampleBatchAvx2>)->Name("BM_TraceSampleBatchAcrossTheScreen/AVX2");
BENCHMARK(BM_TraceSampleBatchAcrossTheScreen<traceSampleBatchAvx512>)
    ->Name("BM_TraceSampleBatchAcrossTheScreen/AVX512");

// The primary rays of frame `frame`'s coarse samples (pass `coarse`) or of its
// re-traced pixels, all but the top-left one of each non-uniform block, as
// the renderer traces them, with their set-ups.
struct PassRays {
  std::vector<float> px, py, dx, dy, dz, groundRoot;

  void add(const Scene& scene, ScreenPosition position) {
    const PrimaryRaySetUp setUp = primaryRaySetUp(scene, position.px, position.py);
    px.push_back(position.px);
    py.push_back(position.py);
    dx.push_back(setUp.dx);
    dy.push_back(setUp.dy);
    dz.push_back(setUp.dz);
    groundRoot.push_back(setUp.groundRoot);
  }
  PrimaryRays rays() const { return {px.data(), py.data(), dx.data(), dy.data(), dz.data(), groundRoot.data()}; }
  int count() const { return static_cast<int>(px.size()); }
};

PassRays passRays(const Scene& scene, bool coarse) {
  PassRays pass;
  if (coarse) {
    for (int row = kFirstGridRow; row <= kLastGridRow; ++row)
      for (int column = 0; column < kGridColumns; ++column) pass.add(scene, gridPointPosition(column, row));
    return pass;
  }
  static CoarseGrid grid;
  static FramePixels pixels;
  renderFrameStraightforward(scene, grid, pixels);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row)
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column)
      if (!isUniformBlock(grid, row, column))
        for (int k = 1; k < 16; ++k) pass.add(scene, pixelPosition(4 * column + k % 4, 4 * row + k / 4));
  return pass;
}

struct FramePass {
  Scene scene;
  PassRays rays;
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
// let the processor learn the kernel's branches: with four, a change of the
// kernel once measured up to nine points faster than over the whole animation.)
template <SampleBatchTracer traceSamples, bool coarse>
void BM_Pass(benchmark::State& state) {
  if ((traceSamples == traceSampleBatchAvx2 && !cpuHasAvx2()) ||
      (traceSamples == traceSampleBatchAvx512 && !cpuHasAvx512())) {
    state.SkipWithError("this machine lacks the instruction set");
    return;
  }
  const std::vector<FramePass>& frames = animationPasses(coarse);
  std::vector<std::int16_t> colour(kBlockCount * 15), signature(kBlockCount * 15);
  std::int64_t samples = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const FramePass& frame = frames[next];
    traceSamples(frame.scene, frame.rays.count(), frame.rays.rays(), colour.data(),
                 coarse ? signature.data() : nullptr);
    benchmark::DoNotOptimize(colour.data());
    samples += frame.rays.count();
    next = (next + 1) % frames.size();
  }
  state.SetItemsProcessed(samples);
}
BENCHMARK(BM_Pass<traceSampleBatchSse2, true>)->Name("BM_CoarseTrace/SSE2");
BENCHMARK(BM_Pass<traceSampleBatchAvx2, true>)->Name("BM_CoarseTrace/AVX2");
BENCHMARK(BM_Pass<traceSampleBatchAvx512, true>)->Name("BM_CoarseTrace/AVX512");
BENCHMARK(BM_Pass<traceSampleBatchSse2, false>)->Name("BM_RefinementTrace/SSE2");
BENCHMARK(BM_Pass<traceSampleBatchAvx2, false>)->Name("BM_RefinementTrace/AVX2");
BENCHMARK(BM_Pass<traceSampleBatchAvx512, false>)->Name("BM_RefinementTrace/AVX512");

void renderFrameFastest(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  renderFrame(scene, grid, frameBuffer);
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
