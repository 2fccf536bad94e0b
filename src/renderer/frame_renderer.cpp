// SPDX-License-Identifier: MIT
#include "renderer/frame_renderer.h"

#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <memory>

#include "renderer/sample_tracer.h"

namespace orbitals {

namespace {

constexpr int kBlockColumns = kLastBlockColumn - kFirstBlockColumn + 1;
constexpr int kRetracedPerBlock = 15;  // all pixels but the top-left one, the coarse sample's
constexpr int kFirstCoarseCell = kFirstGridRow * kGridColumns;
constexpr int kBlockPixels = 16;

void coarsePass(const Scene& scene, CoarseGrid& grid) {
  for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      int cell = row * kGridColumns + column;
      ScreenPosition position = gridPointPosition(column, row);
      grid.colour[cell] = traceSample(scene, position.px, position.py, &grid.signature[cell]);
    }
  }
}

// The 16 palette indices of a block in j, m order.
typedef std::uint8_t BlockBytes __attribute__((vector_size(16)));

void storeFour(FrameBuffer& frameBuffer, int offset, std::uint32_t indices) { frameBuffer.storeFour(offset, indices); }
void storeFour(FramePixels& pixels, int offset, std::uint32_t indices) {
  std::memcpy(&pixels[offset], &indices, sizeof indices);
}

// The block's four rows, a word each: the machine is little-endian, so pixel
// m of a row is the word's byte m, as the frame buffer keeps it.
template <typename Picture>
void storeBlockRows(const BlockBytes& pixels, int blockOffset, Picture& picture) {
  static_assert(std::endian::native == std::endian::little);
  for (int j = 0; j < 4; ++j) {
    std::uint32_t row;
    std::memcpy(&row, reinterpret_cast<const unsigned char*>(&pixels) + 4 * j, sizeof row);
    storeFour(picture, blockOffset + j * kScreenWidth, row);
  }
}

template <typename Picture>
void interpolateBlock(const CoarseGrid& grid, int cell, int blockOffset, Picture& frameBuffer) {
  const std::int16_t c00 = grid.colour[cell];
  const std::int16_t c01 = grid.colour[cell + 1];
  const std::int16_t c10 = grid.colour[cell + kGridColumns];
  const std::int16_t c11 = grid.colour[cell + kGridColumns + 1];
  BlockBytes pixels;
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      auto value =
          static_cast<std::int16_t>(((c10 * (4 - m) + c11 * m) * j + (c00 * (4 - m) + c01 * m) * (4 - j)) / 16);
      pixels[4 * j + m] = static_cast<std::uint8_t>(value);
    }
  }
  storeBlockRows(pixels, blockOffset, frameBuffer);
}

// The 16 pixels of a block in j, m order, one 16-bit lane each.
typedef std::int16_t BlockPixels __attribute__((vector_size(32)));

// interpolateBlock's sum for pixel (j, m) is c00 (4 - m)(4 - j) + c01 m (4 - j)
// + c10 (4 - m) j + c11 m j: the same integer (at most 255 * 16) from these
// fixed weights, and the division by 16 of the non-negative sum is a shift.
constexpr BlockPixels kWeight00 = {16, 12, 8, 4, 12, 9, 6, 3, 8, 6, 4, 2, 4, 3, 2, 1};
constexpr BlockPixels kWeight01 = {0, 4, 8, 12, 0, 3, 6, 9, 0, 2, 4, 6, 0, 1, 2, 3};
constexpr BlockPixels kWeight10 = {0, 0, 0, 0, 4, 3, 2, 1, 8, 6, 4, 2, 12, 9, 6, 3};
constexpr BlockPixels kWeight11 = {0, 0, 0, 0, 0, 1, 2, 3, 0, 2, 4, 6, 0, 3, 6, 9};

template <typename Picture>
void interpolateBlockByWeights(const CoarseGrid& grid, int cell, int blockOffset, Picture& frameBuffer) {
  const BlockPixels sum = grid.colour[cell] * kWeight00 + grid.colour[cell + 1] * kWeight01 +
                          grid.colour[cell + kGridColumns] * kWeight10 +
                          grid.colour[cell + kGridColumns + 1] * kWeight11;
  storeBlockRows(__builtin_convertvector(sum >> 4, BlockBytes), blockOffset, frameBuffer);
}

// A non-uniform block from its 15 samples traced beforehand, in j/m order.
template <typename Picture>
void storeTracedBlock(const CoarseGrid& grid, int cell, const std::int16_t* traced, int blockOffset,
                      Picture& frameBuffer) {
  BlockPixels indices;
  indices[0] = grid.colour[cell];
  std::memcpy(reinterpret_cast<std::int16_t*>(&indices) + 1, traced, kRetracedPerBlock * sizeof *traced);
  storeBlockRows(__builtin_convertvector(indices, BlockBytes), blockOffset, frameBuffer);
}

template <typename Picture>
void traceBlock(const Scene& scene, const CoarseGrid& grid, int row, int column, int cell, int blockOffset,
                Picture& frameBuffer) {
  BlockBytes pixels;
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      std::int16_t value;
      if (j == 0 && m == 0) {
        value = grid.colour[cell];
      } else {
        ScreenPosition position = pixelPosition(4 * column + m, 4 * row + j);
        value = traceSample(scene, position.px, position.py, nullptr);
      }
      pixels[4 * j + m] = static_cast<std::uint8_t>(value);
    }
  }
  storeBlockRows(pixels, blockOffset, frameBuffer);
}

int blockIndex(int row, int column) { return (row - kFirstBlockRow) * kBlockColumns + column - kFirstBlockColumn; }

constexpr int kRetracedMost = kBlockCount * kRetracedPerBlock;
// The re-traced pixels are traced this many blocks at a time, so that the
// frame's rays and results stay in the nearest cache; 960 rays are whole
// groups for every kernel.
constexpr int kChunkBlocks = 64;
constexpr int kChunkRays = kChunkBlocks * kRetracedPerBlock;

// Where a block's re-traced pixels (j, m) lie from its top-left one in the
// screen plane: (m / 2, j / 2), exact, as the sums with the corner's position.
constexpr std::array<float, kRetracedPerBlock> kRetracedOffsetX = [] {
  std::array<float, kRetracedPerBlock> offsets{};
  for (int k = 1; k < kBlockPixels; ++k) offsets[k - 1] = static_cast<float>(k % 4) / 2;
  return offsets;
}();
constexpr std::array<float, kRetracedPerBlock> kRetracedOffsetY = [] {
  std::array<float, kRetracedPerBlock> offsets{};
  for (int k = 1; k < kBlockPixels; ++k) offsets[k - 1] = static_cast<float>(k / 4) / 2;
  return offsets;
}();
static_assert(kChunkRays % kWidestGroup == 0);
static_assert(kCoarseSampleCount % kWidestGroup == 0, "the coarse pass fills the grid's rows without padding");

void buildPrimaryRayTable(const LaneKernel& kernel, const Scene& scene, PrimaryRayTable& table) {
  table.eyeDistance = scene.eyeDistance;
  table.ground = scene.objects[2];
  table.coarse = RayBatch(kCoarseSampleCount);
  for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const ScreenPosition position = gridPointPosition(column, row);
      table.coarse.append(position.px, position.py);
    }
  }
  table.coarse.padToLanes(kernel.lanes);
  kernel.setUp(scene, table.coarse);
  table.blocks = RayBatch(kRetracedMost);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      for (int k = 1; k < kBlockPixels; ++k) {
        const ScreenPosition position = pixelPosition(4 * column + k % 4, 4 * row + k / 4);
        table.blocks.append(position.px, position.py);
      }
    }
  }
  table.blocks.padToLanes(kernel.lanes);
  kernel.setUp(scene, table.blocks);
}

}  // namespace

bool PrimaryRayTable::servesScene(const Scene& scene) const {
  const SceneObject& other = scene.objects[2];
  return coarse.count() > 0 && scene.eyeDistance == eyeDistance && other.centre.x == ground.centre.x &&
         other.centre.y == ground.centre.y && other.centre.z == ground.centre.z &&
         other.negRadiusSq == ground.negRadiusSq && other.isLight == ground.isLight;
}

FrameScratch::FrameScratch() : retraced(kChunkRays), traced(new std::int16_t[roomWithPadding(kChunkRays)]) {}

bool isUniformBlock(const CoarseGrid& grid, int row, int column) {
  const int cell = row * kGridColumns + column;
  const std::int16_t s = grid.signature[cell];
  return grid.signature[cell + 1] == s && grid.signature[cell + kGridColumns] == s &&
         grid.signature[cell + kGridColumns + 1] == s;
}

int countUniformBlocks(const CoarseGrid& grid) {
  int uniform = 0;
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row)
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column)
      uniform += isUniformBlock(grid, row, column);
  return uniform;
}

namespace {

template <typename Picture>
int renderStraightforward(const Scene& scene, CoarseGrid& grid, Picture& frameBuffer) {
  coarsePass(scene, grid);
  int uniformBlocks = 0;
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      const int cell = row * kGridColumns + column;
      const int blockOffset = 4 * row * kScreenWidth + 4 * column;
      if (isUniformBlock(grid, row, column)) {
        interpolateBlock(grid, cell, blockOffset, frameBuffer);
        ++uniformBlocks;
      } else {
        traceBlock(scene, grid, row, column, cell, blockOffset, frameBuffer);
      }
    }
  }
  return uniformBlocks;
}

template <typename Picture>
int renderFast(const LaneKernel& kernel, const PrimaryRayTable& table, FrameScratch& scratch, const Scene& scene,
               CoarseGrid& grid, Picture& frameBuffer) {
  assert(table.servesScene(scene));
  kernel.trace(scene, table.coarse, &grid.colour[kFirstCoarseCell], &grid.signature[kFirstCoarseCell]);

  // The uniformity of every block; then the pixels of the non-uniform blocks
  // traced a chunk at a time, and the blocks drawn row by row, left to right,
  // up to the last one traced.
  bool uniform[kBlockCount];
  int uniformBlocks = 0;
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    // The row's uniformity, all columns at once: the loop vectorises.
    const std::int16_t* top = &grid.signature[row * kGridColumns + kFirstBlockColumn];
    const std::int16_t* bottom = top + kGridColumns;
    bool* rowUniform = &uniform[blockIndex(row, kFirstBlockColumn)];
    for (int b = 0; b < kBlockColumns; ++b) {
      rowUniform[b] = (top[b] == top[b + 1]) & (top[b] == bottom[b]) & (top[b] == bottom[b + 1]);
      uniformBlocks += rowUniform[b];
    }
  }

  RayBatch& batch = scratch.retraced;
  int drawn = 0;  // blocks drawn, in row-major order
  auto drawUpTo = [&](int end) {
    const std::int16_t* next = scratch.traced.get();
    for (; drawn < end; ++drawn) {
      const int row = kFirstBlockRow + drawn / kBlockColumns;
      const int column = kFirstBlockColumn + drawn % kBlockColumns;
      const int cell = row * kGridColumns + column;
      const int blockOffset = 4 * row * kScreenWidth + 4 * column;
      if (uniform[drawn]) {
        interpolateBlockByWeights(grid, cell, blockOffset, frameBuffer);
      } else {
        storeTracedBlock(grid, cell, next, blockOffset, frameBuffer);
        next += kRetracedPerBlock;
      }
    }
  };
  batch.clear();
  for (int block = 0; block < kBlockCount; ++block) {
    if (uniform[block]) continue;
    const ScreenPosition corner =
        pixelPosition(4 * (kFirstBlockColumn + block % kBlockColumns), 4 * (kFirstBlockRow + block / kBlockColumns));
    batch.append(table.blocks, block * kRetracedPerBlock, kRetracedPerBlock, corner.px, kRetracedOffsetX.data(),
                 corner.py, kRetracedOffsetY.data());
    if (batch.count() == kChunkRays) {
      kernel.trace(scene, batch, scratch.traced.get(), nullptr);
      drawUpTo(block + 1);
      batch.clear();
    }
  }
  batch.padToLanes(kernel.lanes);
  kernel.trace(scene, batch, scratch.traced.get(), nullptr);
  drawUpTo(kBlockCount);
  return uniformBlocks;
}

}  // namespace

int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  return renderStraightforward(scene, grid, frameBuffer);
}

int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderStraightforward(scene, grid, pixels);
}

FastRenderer::FastRenderer(const LaneKernel& kernel) : kernel_(&kernel) {}

void FastRenderer::prepare(const Scene& scene) {
  if (!table_.servesScene(scene)) buildPrimaryRayTable(*kernel_, scene, table_);
}

int FastRenderer::render(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  prepare(scene);
  return renderFast(*kernel_, table_, scratch_, scene, grid, frameBuffer);
}

int FastRenderer::render(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  prepare(scene);
  return renderFast(*kernel_, table_, scratch_, scene, grid, pixels);
}

int FastRenderer::renderWith(FrameScratch& scratch, const Scene& scene, CoarseGrid& grid, FramePixels& pixels) const {
  return renderFast(*kernel_, table_, scratch, scene, grid, pixels);
}

}  // namespace orbitals
