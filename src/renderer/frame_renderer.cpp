// SPDX-License-Identifier: MIT
#include "renderer/frame_renderer.h"

#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "renderer/sample_tracer.h"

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

// Primary rays with their set-ups, one array per quantity.
struct PrimaryRayArrays {
  std::vector<float> px, py, dx, dy, dz, groundRoot;

  void resize(int count) {
    for (auto* values : {&px, &py, &dx, &dy, &dz, &groundRoot}) values->resize(count);
  }
  PrimaryRays rays() const { return {px.data(), py.data(), dx.data(), dy.data(), dz.data(), groundRoot.data()}; }
};

// The primary rays of one block's re-traced pixels (all but the top-left one,
// the coarse sample's) in j, m order, together, so that a frame copies a
// block's set-ups from a few neighbouring cache lines.
struct BlockRays {
  float px[kRetracedPerBlock], py[kRetracedPerBlock], dx[kRetracedPerBlock], dy[kRetracedPerBlock],
      dz[kRetracedPerBlock], groundRoot[kRetracedPerBlock];
};

// The primary rays of the coarse samples, in grid order, and of the picture
// area's re-traced pixels, block by block in row-major order, for one eye
// distance and ground sphere: no frame moves them, so a run computes their
// set-ups once.
struct PrimaryRayTable {
  float eyeDistance = 0;
  SceneObject ground;
  PrimaryRayArrays coarse;
  std::vector<BlockRays> blocks;

  bool servesScene(const Scene& scene) const {
    const SceneObject& other = scene.objects[2];
    return !coarse.px.empty() && scene.eyeDistance == eyeDistance && other.centre.x == ground.centre.x &&
           other.centre.y == ground.centre.y && other.centre.z == ground.centre.z &&
           other.negRadiusSq == ground.negRadiusSq && other.isLight == ground.isLight;
  }
};

int blockIndex(int row, int column) { return (row - kFirstBlockRow) * kBlockColumns + column - kFirstBlockColumn; }

std::shared_ptr<const PrimaryRayTable> buildPrimaryRayTable(const Scene& scene) {
  auto table = std::make_shared<PrimaryRayTable>();
  table->eyeDistance = scene.eyeDistance;
  table->ground = scene.objects[2];
  PrimaryRayArrays& coarse = table->coarse;
  coarse.resize(kCoarseSampleCount);
  for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      const ScreenPosition position = gridPointPosition(column, row);
      const int index = row * kGridColumns + column - kFirstCoarseCell;
      coarse.px[index] = position.px;
      coarse.py[index] = position.py;
    }
  }
  setUpPrimaryRays(scene, kCoarseSampleCount, coarse.px.data(), coarse.py.data(),
                   {coarse.dx.data(), coarse.dy.data(), coarse.dz.data(), coarse.groundRoot.data()});
  table->blocks.resize(kBlockCount);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      BlockRays& block = table->blocks[blockIndex(row, column)];
      for (int k = 1; k < kBlockPixels; ++k) {
        const ScreenPosition position = pixelPosition(4 * column + k % 4, 4 * row + k / 4);
        block.px[k - 1] = position.px;
        block.py[k - 1] = position.py;
      }
      setUpPrimaryRays(scene, kRetracedPerBlock, block.px, block.py,
                       {block.dx, block.dy, block.dz, block.groundRoot});
    }
  }
  return table;
}

// The table for the scene's camera and ground sphere, built once and shared by
// every thread that renders frames; each thread keeps the one it last used and
// asks for another only when a scene with another camera or ground comes.
const PrimaryRayTable& primaryRayTable(const Scene& scene) {
  thread_local std::shared_ptr<const PrimaryRayTable> used;
  if (used && used->servesScene(scene)) return *used;
  static std::mutex sharing;
  static std::shared_ptr<const PrimaryRayTable> shared;
  std::lock_guard lock(sharing);
  if (!shared || !shared->servesScene(scene)) shared = buildPrimaryRayTable(scene);
  used = shared;
  return *used;
}

// The re-traced pixels of a frame, copied from the table.
struct RetracedRays {
  int count = 0;
  float px[kBlockCount * kRetracedPerBlock], py[kBlockCount * kRetracedPerBlock],
      dx[kBlockCount * kRetracedPerBlock], dy[kBlockCount * kRetracedPerBlock],
      dz[kBlockCount * kRetracedPerBlock], groundRoot[kBlockCount * kRetracedPerBlock];

  void addBlock(const BlockRays& from) {
    constexpr std::size_t kBytes = kRetracedPerBlock * sizeof(float);
    std::memcpy(px + count, from.px, kBytes);
    std::memcpy(py + count, from.py, kBytes);
    std::memcpy(dx + count, from.dx, kBytes);
    std::memcpy(dy + count, from.dy, kBytes);
    std::memcpy(dz + count, from.dz, kBytes);
    std::memcpy(groundRoot + count, from.groundRoot, kBytes);
    count += kRetracedPerBlock;
  }
  PrimaryRays rays() const { return {px, py, dx, dy, dz, groundRoot}; }
};

}  // namespace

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
int renderFast(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, Picture& frameBuffer) {
  const PrimaryRayTable& table = primaryRayTable(scene);
  traceSamples(scene, kCoarseSampleCount, table.coarse.rays(), &grid.colour[kFirstCoarseCell],
               &grid.signature[kFirstCoarseCell]);

  // The uniformity of every block, then the pixels of all non-uniform blocks
  // traced together, then the blocks drawn row by row, left to right.
  thread_local RetracedRays batch;
  thread_local std::int16_t traced[kBlockCount * kRetracedPerBlock];
  bool uniform[kBlockCount];
  batch.count = 0;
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
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column)
      if (!rowUniform[column - kFirstBlockColumn]) batch.addBlock(table.blocks[blockIndex(row, column)]);
  }
  traceSamples(scene, batch.count, batch.rays(), traced, nullptr);

  const std::int16_t* next = traced;
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      const int cell = row * kGridColumns + column;
      const int blockOffset = 4 * row * kScreenWidth + 4 * column;
      if (uniform[blockIndex(row, column)]) {
        interpolateBlockByWeights(grid, cell, blockOffset, frameBuffer);
      } else {
        storeTracedBlock(grid, cell, next, blockOffset, frameBuffer);
        next += kRetracedPerBlock;
      }
    }
  }
  return uniformBlocks;
}

}  // namespace

int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  return renderStraightforward(scene, grid, frameBuffer);
}

int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderStraightforward(scene, grid, pixels);
}

int renderFrameWith(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  return renderFast(traceSamples, scene, grid, frameBuffer);
}

int renderFrameWith(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, FramePixels& pixels) {
  return renderFast(traceSamples, scene, grid, pixels);
}

void renderFrame(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  renderFrameWith(fastestSampleBatchTracer(), scene, grid, frameBuffer);
}
