// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "renderer/frame_renderer.h"

namespace orbitals {

namespace {

// Stand-in tracers: the coarse samples get chosen colours and signatures, and
// every re-traced pixel the value kRetraced, so each block shows what the block
// pass made of its corners.
constexpr std::int16_t kRetraced = 77;
int retracedSamples = 0;

int gridColumnOf(float px) { return static_cast<int>(std::lround(px + 80)) / 2; }

void noSetUp(const Scene&, RayBatch&) {}
bool always() { return true; }

void retrace(int count, std::int16_t* colour) {
  for (int k = 0; k < count; ++k) colour[k] = kRetraced;
  retracedSamples += count;
}

// Columns alternate between 0 and 255; every corner has the same signature.
void stripesWithOneSignature(const Scene&, const RayBatch& rays, std::int16_t* colour, std::int16_t* signature) {
  const int count = rays.count();
  if (signature == nullptr) return retrace(count, colour);
  for (int k = 0; k < count; ++k) {
    colour[k] = gridColumnOf(rays.px()[k]) % 2 == 0 ? 0 : 255;
    signature[k] = 12;
  }
}

// Every column has a signature of its own, so no block is uniform.
void signaturePerColumn(const Scene&, const RayBatch& rays, std::int16_t* colour, std::int16_t* signature) {
  const int count = rays.count();
  if (signature == nullptr) return retrace(count, colour);
  for (int k = 0; k < count; ++k) {
    colour[k] = static_cast<std::int16_t>(gridColumnOf(rays.px()[k]));
    signature[k] = static_cast<std::int16_t>(gridColumnOf(rays.px()[k]));
  }
}

constexpr LaneKernel kStripes{"stripes", "stripes", 1, always, noSetUp, stripesWithOneSignature};
constexpr LaneKernel kColumns{"columns", "columns", 1, always, noSetUp, signaturePerColumn};

FrameBuffer frameBuffer;
CoarseGrid grid;

std::uint8_t pixel(int x, int y) { return frameBuffer.load(y * kScreenWidth + x); }

TEST(BlockPass, AUniformBlockIsInterpolatedFromItsCorners) {
  retracedSamples = 0;
  FastRenderer(kStripes).render(buildScene(), grid, frameBuffer);
  EXPECT_EQ(retracedSamples, 0);
  EXPECT_EQ(countUniformBlocks(grid), kBlockCount);
  // Block row 10, column 4: corners 0, 255 (top) and 0, 255 (bottom).
  const int left = 4 * 4;
  const int top = 4 * 10;
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(pixel(left + 0, top + j), 0);
    EXPECT_EQ(pixel(left + 1, top + j), 63);
    EXPECT_EQ(pixel(left + 2, top + j), 127);
    EXPECT_EQ(pixel(left + 3, top + j), 191);
  }
  // The next block runs the other way: 255, 191, 127, 63.
  EXPECT_EQ(pixel(left + 4, top), 255);
  EXPECT_EQ(pixel(left + 7, top + 3), 63);
}

TEST(BlockPass, ABlockWithDifferentCornerSignaturesIsTracedPixelByPixel) {
  retracedSamples = 0;
  FastRenderer(kColumns).render(buildScene(), grid, frameBuffer);
  EXPECT_EQ(countUniformBlocks(grid), 0);
  EXPECT_EQ(retracedSamples, 15 * kBlockCount);
  const int left = 4 * 9;
  const int top = 4 * 20;
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      // The top-left pixel keeps the coarse sample taken at that very pixel.
      EXPECT_EQ(pixel(left + m, top + j), j == 0 && m == 0 ? 9 : kRetraced) << m << "," << j;
    }
  }
}

}  // namespace

}  // namespace orbitals
