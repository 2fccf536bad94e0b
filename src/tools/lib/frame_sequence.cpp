#include "tools/lib/frame_sequence.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "renderer/batch_tracer.h"

namespace {

template <SampleBatchTracer traceSamples>
int renderWithLanes(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderFrameWith(traceSamples, scene, grid, pixels);
}

int renderWithFastestLanes(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderFrameWith(fastestSampleBatchTracer(), scene, grid, pixels);
}

int renderStraightforward(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderFrameStraightforward(scene, grid, pixels);
}

}  // namespace

FramePixelsRenderer frameRendererNamed(std::string_view name) {
  if (name.empty()) return renderWithFastestLanes;
  if (name == "straightforward") return renderStraightforward;
  if (name == "sse2") return renderWithLanes<traceSampleBatchSse2>;
  if (name == "avx2" && cpuHasAvx2()) return renderWithLanes<traceSampleBatchAvx2>;
  if (name == "avx512" && cpuHasAvx512()) return renderWithLanes<traceSampleBatchAvx512>;
  if (name == "avx2" || name == "avx512")
    throw std::invalid_argument("this processor lacks the instructions of renderer '" + std::string(name) + "'");
  throw std::invalid_argument("unknown renderer '" + std::string(name) +
                              "' (straightforward, sse2, avx2 or avx512)");
}

FramePixelsRenderer frameRendererFromEnvironment() {
  const char* name = std::getenv("ORBITALS_RENDERER");
  return frameRendererNamed(name ? name : "");
}

double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame) {
  const FramePixelsRenderer render = frameRendererFromEnvironment();
  auto pixels = std::make_unique<FramePixels>();
  pixels->fill(0);
  auto grid = std::make_unique<CoarseGrid>();
  Scene scene = buildScene();
  double totalSeconds = 0;
  for (int frame = 0; frame <= lastFrame; ++frame) {
    setFrame(scene, static_cast<std::int16_t>(frame));
    const auto start = std::chrono::steady_clock::now();
    const int uniformBlocks = render(scene, *grid, *pixels);
    totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frame < firstFrame) continue;
    onFrame(RenderedFrame{frame, *pixels, *grid, uniformBlocks});
  }
  return totalSeconds;
}
