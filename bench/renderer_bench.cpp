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
BENCHMARK(BM_TraceSampleBatchAcrossTheScreen<traceSampleBatchAvx512>)->Name("BM_TraceSampleBatchAcrossTheScreen/AVX512");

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
BENCHMARK(BM_RenderFrame<renderFrameFastest>)->Name("BM_RenderFrame")->Arg(0)->Arg(50)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace
