// SPDX-License-Identifier: MIT
#include "renderer/frame_renderer.h"

#include <algorithm>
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

// 16 pixels, one 16-bit lane each: a block's in j, m order, or 16 side by side in a row.
typedef std::int16_t BlockPixels __attribute__((vector_size(32)));
// The colours of four neighbouring grid points.
typedef std::int16_t FourColours __attribute__((vector_size(8)));

constexpr int kAreaWidth = 4 * kBlockColumns;  // the picture area's pixels in a row
constexpr int kFirstAreaPixel = 4 * kFirstBlockColumn;

// A grid row's colours spread over the picture area's pixels, four times the
// value interpolateBlock takes between neighbouring grid points at pixel m of
// a block: c0 (4 - m) + c1 m = 4 c0 + m (c1 - c0).
[[gnu::always_inline]] inline void spreadGridRow(const std::int16_t* colours, std::int16_t* spread) {
  constexpr BlockPixels kM = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
  for (int column = 0; column < kBlockColumns; column += 4) {
    FourColours left, right;
    std::memcpy(&left, colours + column, sizeof left);
    std::memcpy(&right, colours + column + 1, sizeof right);
    const BlockPixels c0 = __builtin_shufflevector(left, left, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const BlockPixels c1 = __builtin_shufflevector(right, right, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const BlockPixels sums = 4 * c0 + kM * (c1 - c0);
    std::memcpy(spread + 4 * column, &sums, sizeof sums);
  }
}

unsigned char* bytesOf(FrameBuffer& frameBuffer) {
  static_assert(std::endian::native == std::endian::little);  // pixel 4i + k is byte k of word i
  return reinterpret_cast<unsigned char*>(frameBuffer.words);
}
unsigned char* bytesOf(FramePixels& pixels) { return pixels.data(); }

// Every block of the picture area as interpolateBlock draws a uniform one,
// whatever its signatures: interpolateBlock's sum for pixel (j, m) is
// (4 - j) top + j bottom with top and bottom spreadGridRow's sums above and
// below, the same integer (at most 255 * 16), and the division by 16 of the
// non-negative sum is a shift. A row of spread sums serves the blocks above
// and below it.
[[gnu::always_inline]] inline void interpolateAreaInto(const CoarseGrid& grid, unsigned char* bytes) {
  static_assert(kAreaWidth % 16 == 0 && kBlockColumns % 4 == 0);
  std::int16_t spread[2][kAreaWidth];
  spreadGridRow(&grid.colour[kFirstBlockRow * kGridColumns + kFirstBlockColumn], spread[0]);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    const std::int16_t* top = spread[(row - kFirstBlockRow) % 2];
    std::int16_t* bottom = spread[(row - kFirstBlockRow + 1) % 2];
    spreadGridRow(&grid.colour[(row + 1) * kGridColumns + kFirstBlockColumn], bottom);
    unsigned char* rowStart = bytes + 4 * row * kScreenWidth + kFirstAreaPixel;
    for (int x = 0; x < kAreaWidth; x += 16) {
      BlockPixels upper, lower;
      std::memcpy(&upper, top + x, sizeof upper);
      std::memcpy(&lower, bottom + x, sizeof lower);
      for (int j = 0; j < 4; ++j) {
        const BlockPixels sum = static_cast<std::int16_t>(4 - j) * upper + static_cast<std::int16_t>(j) * lower;
        const BlockBytes pixels = __builtin_convertvector(sum >> 4, BlockBytes);
        std::memcpy(rowStart + j * kScreenWidth + x, &pixels, sizeof pixels);
      }
    }
  }
}

// interpolateAreaInto built twice on x86-64: for every processor, and for
// those with AVX2, which hold a row of 16 sums in one register, not two.
void interpolateAreaPlain(const CoarseGrid& grid, unsigned char* bytes) { interpolateAreaInto(grid, bytes); }
#if defined(__x86_64__)
__attribute__((target("avx2"))) void interpolateAreaAvx2(const CoarseGrid& grid, unsigned char* bytes) {
  interpolateAreaInto(grid, bytes);
}
#endif

template <typename Picture>
void interpolateArea(const CoarseGrid& grid, Picture& picture) {
#if defined(__x86_64__)
  static const bool avx2 = cpuHasAvx2();
  if (avx2) return interpolateAreaAvx2(grid, bytesOf(picture));
#endif
  interpolateAreaPlain(grid, bytesOf(picture));
}

// A non-uniform block from its 15 samples traced beforehand in the order of
// retracedPixelOffset: with the coarse sample first, the block column by
// column, which a transposition turns into j, m order.
template <typename Picture>
void storeTracedBlock(const CoarseGrid& grid, int cell, const std::int16_t* traced, int blockOffset,
                      Picture& frameBuffer) {
  BlockPixels columns;
  columns[0] = grid.colour[cell];
  std::memcpy(reinterpret_cast<std::int16_t*>(&columns) + 1, traced, kRetracedPerBlock * sizeof *traced);
  const BlockPixels rows =
      __builtin_shufflevector(columns, columns, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  storeBlockRows(__builtin_convertvector(rows, BlockBytes), blockOffset, frameBuffer);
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

// The re-traced pixels are traced this many blocks at a time, so that the
// frame's rays and results stay in the nearest cache; 960 rays are whole
// groups for every kernel.
constexpr int kChunkBlocks = 64;
// The table keeps a block's rays kBlockPixels apart, the last a copy of the
// one before: each quantity of a block is then a whole cache line.
constexpr int kTableRaysPerBlock = kBlockPixels;
constexpr int kChunkRays = kChunkBlocks * kRetracedPerBlock;

// Where a block's re-traced pixels lie from its top-left one in the screen
// plane, in the order traced: (m / 2, j / 2) for the offset (m, j), exact, as
// the sums with the corner's position.
constexpr std::array<float, kRetracedPerBlock> kRetracedOffsetX = [] {
  std::array<float, kRetracedPerBlock> offsets{};
  for (int n = 0; n < kRetracedPerBlock; ++n) offsets[n] = static_cast<float>(retracedPixelOffset(n).m) / 2;
  return offsets;
}();
constexpr std::array<float, kRetracedPerBlock> kRetracedOffsetY = [] {
  std::array<float, kRetracedPerBlock> offsets{};
  for (int n = 0; n < kRetracedPerBlock; ++n) offsets[n] = static_cast<float>(retracedPixelOffset(n).j) / 2;
  return offsets;
}();
static_assert(kChunkRays % kWidestGroup == 0);
static_assert(kCoarseSampleCount % kWidestGroup == 0, "the coarse results take no padding");

// The coarse samples lie 4 pixels apart, a row of a lane group's 8 or 16
// over 32 or 64 pixels; in tiles of 2 x 4 a group of 8 lanes covers 8 x 16
// pixels, of 16 lanes two tiles side by side, 16 x 16 pixels, and of 4 lanes
// 8 x 8. Samples that close together more often take the same path, and a
// group skips the steps none of its lanes needs.
constexpr int kCoarseTileColumns = 2;
constexpr int kCoarseTileRows = 4;
constexpr int kCoarseTileSamples = kCoarseTileColumns * kCoarseTileRows;
constexpr int kCoarseBandSamples = kCoarseTileRows * kGridColumns;
static_assert(kGridColumns % kCoarseTileColumns == 0 && kCoarseSampleCount % kCoarseBandSamples == 0);

// Four tiles' results, a tile's row of two samples a 32-bit word.
typedef std::int32_t FourTiles __attribute__((vector_size(64)));
static_assert(sizeof(FourTiles) == 4 * kCoarseTileSamples * sizeof(std::int16_t));
static_assert(kGridColumns % (4 * kCoarseTileColumns) == 0);

// The traced coarse results into the grid. Word r of a band's tile t is word
// t of the band's row r: four tiles side by side are a 4 x 4 transposition.
void storeCoarseInGridOrder(const std::int16_t* traced, std::int16_t* grid) {
  for (int band = 0; band < kCoarseSampleCount; band += kCoarseBandSamples) {
    for (int column = 0; column < kGridColumns; column += 4 * kCoarseTileColumns) {
      FourTiles tiles;
      std::memcpy(&tiles, traced + band + column * kCoarseTileRows, sizeof tiles);
      const FourTiles rows =
          __builtin_shufflevector(tiles, tiles, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
      for (int r = 0; r < kCoarseTileRows; ++r)
        std::memcpy(grid + band + r * kGridColumns + column, reinterpret_cast<const std::int32_t*>(&rows) + 4 * r,
                    sizeof rows / kCoarseTileRows);
    }
  }
}

void buildPrimaryRayTable(const LaneKernel& kernel, const Scene& scene, PrimaryRayTable& table) {
  table.eyeDistance = scene.eyeDistance;
  table.ground = scene.objects[2];
  table.coarse = RayBatch(kCoarseSampleCount);
  for (int k = 0; k < kCoarseSampleCount; ++k) {
    const ScreenPosition position = coarseSamplePosition(k);
    table.coarse.append(position.px, position.py);
  }
  table.coarse.padToLanes(kernel.lanes);
  kernel.setUp(scene, table.coarse);
  table.blocks = RayBatch(kBlockCount * kTableRaysPerBlock);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      for (int n = 0; n < kTableRaysPerBlock; ++n) {
        const BlockPixelOffset offset = retracedPixelOffset(std::min(n, kRetracedPerBlock - 1));
        const ScreenPosition position = pixelPosition(4 * column + offset.m, 4 * row + offset.j);
        table.blocks.append(position.px, position.py);
      }
    }
  }
  table.blocks.padToLanes(kernel.lanes);
  kernel.setUp(scene, table.blocks);
}

}  // namespace

ScreenPosition coarseSamplePosition(int k) {
  const int band = k / kCoarseBandSamples;
  const int tile = k % kCoarseBandSamples / kCoarseTileSamples;
  const int inTile = k % kCoarseTileSamples;
  const int row = kFirstGridRow + band * kCoarseTileRows + inTile / kCoarseTileColumns;
  const int column = tile * kCoarseTileColumns + inTile % kCoarseTileColumns;
  return gridPointPosition(column, row);
}

bool PrimaryRayTable::servesScene(const Scene& scene) const {
  const SceneObject& other = scene.objects[2];
  return coarse.count() > 0 && scene.eyeDistance == eyeDistance && other.centre.x == ground.centre.x &&
         other.centre.y == ground.centre.y && other.centre.z == ground.centre.z &&
         other.negRadiusSq == ground.negRadiusSq && other.isLight == ground.isLight;
}

FrameScratch::FrameScratch()
    : coarseColour(new std::int16_t[kCoarseSampleCount]),
      coarseSignature(new std::int16_t[kCoarseSampleCount]),
      retraced(kChunkRays),
      traced(new std::int16_t[roomWithPadding(kChunkRays)]) {}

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
  kernel.trace(scene, table.coarse, scratch.coarseColour.get(), scratch.coarseSignature.get());
  storeCoarseInGridOrder(scratch.coarseColour.get(), &grid.colour[kFirstCoarseCell]);
  storeCoarseInGridOrder(scratch.coarseSignature.get(), &grid.signature[kFirstCoarseCell]);

  // The uniformity of every block, and every block drawn as a uniform one;
  // then the pixels of the non-uniform blocks traced a chunk at a time, and
  // those blocks drawn again from them.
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
  interpolateArea(grid, frameBuffer);
  // The non-uniform blocks in order, listed without a branch on each block.
  std::int16_t retraced[kBlockCount];
  int retracedBlocks = 0;
  for (int block = 0; block < kBlockCount; ++block) {
    retraced[retracedBlocks] = static_cast<std::int16_t>(block);
    retracedBlocks += !uniform[block];
  }

  RayBatch& batch = scratch.retraced;
  for (int first = 0; first < retracedBlocks; first += kChunkBlocks) {
    const int end = std::min(first + kChunkBlocks, retracedBlocks);
    batch.clear();
    for (int k = first; k < end; ++k) {
      const int block = retraced[k];
      const ScreenPosition corner =
          pixelPosition(4 * (kFirstBlockColumn + block % kBlockColumns), 4 * (kFirstBlockRow + block / kBlockColumns));
      batch.append(table.blocks, block * kTableRaysPerBlock, kRetracedPerBlock, corner.px, kRetracedOffsetX.data(),
                   corner.py, kRetracedOffsetY.data());
    }
    batch.padToLanes(kernel.lanes);
    kernel.trace(scene, batch, scratch.traced.get(), nullptr);
    const std::int16_t* traced = scratch.traced.get();
    for (int k = first; k < end; ++k, traced += kRetracedPerBlock) {
      const int row = kFirstBlockRow + retraced[k] / kBlockColumns;
      const int column = kFirstBlockColumn + retraced[k] % kBlockColumns;
      storeTracedBlock(grid, row * kGridColumns + column, traced, 4 * row * kScreenWidth + 4 * column, frameBuffer);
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
