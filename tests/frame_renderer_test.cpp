// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "renderer/frame_renderer.h"
#include "tools/lib/frame_hash.h"

namespace orbitals {

namespace {

// Both ends are inclusive, so the area is 311 - 8 + 1 = 304 pixels wide and 175 - 24 + 1 = 152
// high.
bool inPictureArea(int x, int y) { return x >= 8 && x <= 311 && y >= 24 && y <= 175; }

// A frame buffer as the mode set leaves it (all zeros) and a grid, fresh for each test.
class FrameRenderer : public testing::Test {
 protected:
  // Members are initialised in declaration order, so the two owners must stay above the references
  // that bind to what they own.
  std::unique_ptr<FrameBuffer> frameBufferOwner = std::make_unique<FrameBuffer>();
  std::unique_ptr<CoarseGrid> gridOwner = std::make_unique<CoarseGrid>();
  FrameBuffer& frameBuffer = *frameBufferOwner;
  CoarseGrid& grid = *gridOwner;
  FastRenderer renderer;
};

TEST_F(FrameRenderer, KnownFramesHaveTheirReferenceHashes) {
  Scene scene = buildScene();
  // All 51 frames go through the same buffer and grid, though only the first and the last picture
  // are compared.
  for (std::int16_t frame = 0; frame <= 50; ++frame) {
    setFrame(scene, frame);
    renderer.render(scene, grid, frameBuffer);
    if (frame == 0) {
      EXPECT_EQ(frameHash(frameBuffer), 0x73940ef757e0ac01ull);
    }
  }
  EXPECT_EQ(frameHash(frameBuffer), 0x621a49d21abf3712ull);
}

// All 200 frames, drawn one after the other into one buffer as the demo
// draws them, pinned by one digest: FNV-1a over their FNV-1a hashes, each as
// 8 little-endian bytes. Every build (compiler, optimisation, instruction
// set) must give it.
TEST_F(FrameRenderer, TheWholeAnimationHasItsReferenceHashes) {
  Scene scene = buildScene();
  std::vector<std::uint8_t> hashBytes;
  for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
    setFrame(scene, frame);
    renderer.render(scene, grid, frameBuffer);
    const std::uint64_t hash = frameHash(frameBuffer);
    // Low byte first whatever the machine's byte order: frame 0's hash 0x73940ef757e0ac01 is
    // appended as 01 ac e0 57 f7 0e 94 73.
    for (int byte = 0; byte < 8; ++byte) hashBytes.push_back(static_cast<std::uint8_t>(hash >> (8 * byte)));
  }
  EXPECT_EQ(hashText(fnv1a64(hashBytes)), "a470fd94bf6d1d83");
}

TEST_F(FrameRenderer, NothingIsWrittenOutsideThePictureArea) {
  constexpr std::uint8_t kUntouched = 0xA5;
  for (int i = 0; i < kFrameBufferSize; ++i) frameBuffer.store(i, kUntouched);
  Scene scene = buildScene();
  setFrame(scene, 199);
  renderer.render(scene, grid, frameBuffer);
  int written = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      std::uint8_t index = frameBuffer.load(y * kScreenWidth + x);
      if (!inPictureArea(x, y)) {
        ASSERT_EQ(index, kUntouched) << x << "," << y;
      } else {
        // A pixel drawn in colour 0xA5 itself looks untouched and is not counted, so the count is
        // a lower bound; the check below asks for more than half the area, 23104 pixels.
        written += index != kUntouched;
      }
    }
  }
  EXPECT_GT(written, 304 * 152 / 2);
}

TEST_F(FrameRenderer, StaleGridContentsNeverMatter) {
  Scene scene = buildScene();
  setFrame(scene, 120);
  frameBuffer.clear();
  renderer.render(scene, grid, frameBuffer);
  const std::uint64_t fresh = frameHash(frameBuffer);
  for (int cell = 0; cell < kGridCells; ++cell) {
    // The products outgrow 16 bits and wrap: cell 5 gives 39595, stored as -25941. The signatures
    // run 0, 1, 2, so neighbours in a row never agree.
    grid.colour[cell] = static_cast<std::int16_t>(cell * 7919);
    grid.signature[cell] = static_cast<std::int16_t>(cell % 3);
  }
  // Cleared again so that pixels left by the first rendering cannot make the hashes match.
  frameBuffer.clear();
  renderer.render(scene, grid, frameBuffer);
  EXPECT_EQ(frameHash(frameBuffer), fresh);
}

TEST_F(FrameRenderer, ASceneWithNothingInViewIsBackgroundThroughout) {
  Scene scene = buildScene();
  // Depths of 100000, 200000 and 300000 keep the three centres apart.
  for (int slot = 0; slot < 3; ++slot) scene.objects[slot].centre = {0, 0, 100000.0f * (slot + 1)};
  renderer.render(scene, grid, frameBuffer);
  EXPECT_EQ(countUniformBlocks(grid), kBlockCount);
  for (int y = 24; y <= 175; ++y)
    for (int x = 8; x <= 311; ++x) ASSERT_EQ(frameBuffer.load(y * kScreenWidth + x), 50) << x << "," << y;
}

TEST_F(FrameRenderer, AdaptiveSamplingInterpolatesMostBlocks) {
  Scene scene = buildScene();
  for (std::int16_t frame : {0, 100, 199}) {
    setFrame(scene, frame);
    renderer.render(scene, grid, frameBuffer);
    int uniform = countUniformBlocks(grid);
    // Multiplied before dividing, as 6 / 10 alone would be 0 in integers.
    EXPECT_GT(uniform, kBlockCount * 6 / 10) << "frame " << frame;
    EXPECT_LT(uniform, kBlockCount) << "frame " << frame;
  }
}

}  // namespace

}  // namespace orbitals
