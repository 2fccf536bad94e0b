#include "tools/lib/frame_sequence.h"

#include <chrono>
#include <memory>

double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame) {
  auto frameBuffer = std::make_unique<FrameBuffer>();
  auto grid = std::make_unique<CoarseGrid>();
  auto pixels = std::make_unique<FramePixels>();
  Scene scene = buildScene();
  double totalSeconds = 0;
  for (int frame = 0; frame <= lastFrame; ++frame) {
    setFrame(scene, static_cast<std::int16_t>(frame));
    const auto start = std::chrono::steady_clock::now();
    renderFrame(scene, *grid, *frameBuffer);
    totalSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (frame < firstFrame) continue;
    for (int offset = 0; offset < kFrameBufferSize; ++offset) (*pixels)[offset] = frameBuffer->load(offset);
    onFrame(RenderedFrame{frame, *pixels, *grid});
  }
  return totalSeconds;
}
