#include <benchmark/benchmark.h>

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

void BM_RenderFrame(benchmark::State& state) {
  static FrameBuffer frameBuffer;
  static CoarseGrid grid;
  Scene scene = buildScene();
  setFrame(scene, static_cast<std::int16_t>(state.range(0)));
  for (auto _ : state) {
    renderFrame(scene, grid, frameBuffer);
    benchmark::ClobberMemory();
  }
  state.counters["tracerCalls"] = tracerCallsForFrame(countUniformBlocks(grid));
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond);

}  // namespace
