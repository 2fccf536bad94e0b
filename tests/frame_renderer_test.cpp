#include <gtest/gtest.h>

#include <cstdint>

#include "renderer/frame_renderer.h"

namespace {

std::uint64_t fnv1a(const FrameBuffer& frameBuffer) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (int i = 0; i < kFrameBufferSize; ++i) {
    hash ^= frameBuffer.load(i);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

TEST(FrameRenderer, KnownFramesHaveTheirReferenceHashes) {
  static FrameBuffer frameBuffer;
  static CoarseGrid grid;
  Scene scene = buildScene();
  for (std::int16_t frame = 0; frame <= 50; ++frame) {
    setFrame(scene, frame);
    renderFrame(scene, grid, frameBuffer);
    if (frame == 0) {
      EXPECT_EQ(fnv1a(frameBuffer), 0x73940ef757e0ac01ull);
    }
  }
  EXPECT_EQ(fnv1a(frameBuffer), 0x621a49d21abf3712ull);
}

}  // namespace
