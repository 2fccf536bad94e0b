#include "renderer/frame_renderer.h"

#include "renderer/sample_tracer.h"

namespace {

constexpr int kBlockColumns = kLastBlockColumn - kFirstBlockColumn + 1;
constexpr int kRetracedPerBlock = 15;  // all pixels but the top-left one, the coarse sample's
constexpr int kFirstCoarseCell = kFirstGridRow * kGridColumns;

void coarsePass(const Scene& scene, CoarseGrid& grid) {
  for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      int cell = row * kGridColumns + column;
      ScreenPosition position = gridPointPosition(column, row);
      grid.colour[cell] = traceSample(scene, position.px, position.py, &grid.signature[cell]);
    }
  }
}

void interpolateBlock(const CoarseGrid& grid, int cell, int blockOffset, FrameBuffer& frameBuffer) {
  const std::int16_t c00 = grid.colour[cell];
  const std::int16_t c01 = grid.colour[cell + 1];
  const std::int16_t c10 = grid.colour[cell + kGridColumns];
  const std::int16_t c11 = grid.colour[cell + kGridColumns + 1];
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      auto value = static_cast<std::int16_t>(((c10 * (4 - m) + c11 * m) * j + (c00 * (4 - m) + c01 * m) * (4 - j)) / 16);
      frameBuffer.store(blockOffset + j * kScreenWidth + m, static_cast<std::uint8_t>(value));
    }
  }
}

// interpolateBlock's values with the division by 16 as a shift, the same
// for the non-negative sums it divides.
void interpolateBlockByShift(const CoarseGrid& grid, int cell, int blockOffset, FrameBuffer& frameBuffer) {
  const int c00 = grid.colour[cell];
  const int c01 = grid.colour[cell + 1];
  const int c10 = grid.colour[cell + kGridColumns];
  const int c11 = grid.colour[cell + kGridColumns + 1];
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      const int value = ((c10 * (4 - m) + c11 * m) * j + (c00 * (4 - m) + c01 * m) * (4 - j)) >> 4;
      frameBuffer.store(blockOffset + j * kScreenWidth + m, static_cast<std::uint8_t>(value));
    }
  }
}

// A non-uniform block from its 15 samples traced beforehand, in j/m order.
void storeTracedBlock(const CoarseGrid& grid, int cell, const std::int16_t* traced, int blockOffset,
                      FrameBuffer& frameBuffer) {
  frameBuffer.store(blockOffset, static_cast<std::uint8_t>(grid.colour[cell]));
  for (int j = 0; j < 4; ++j) {
    for (int m = j == 0 ? 1 : 0; m < 4; ++m)
      frameBuffer.store(blockOffset + j * kScreenWidth + m, static_cast<std::uint8_t>(*traced++));
  }
}

void traceBlock(const Scene& scene, const CoarseGrid& grid, int row, int column, int cell, int blockOffset,
                FrameBuffer& frameBuffer) {
  for (int j = 0; j < 4; ++j) {
    for (int m = 0; m < 4; ++m) {
      std::int16_t value;
      if (j == 0 && m == 0) {
        value = grid.colour[cell];
      } else {
        ScreenPosition position = pixelPosition(4 * column + m, 4 * row + j);
        value = traceSample(scene, position.px, position.py, nullptr);
      }
      frameBuffer.store(blockOffset + j * kScreenWidth + m, static_cast<std::uint8_t>(value));
    }
  }
}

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
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) uniform += isUniformBlock(grid, row, column);
  return uniform;
}

void renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  coarsePass(scene, grid);
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      const int cell = row * kGridColumns + column;
      const int blockOffset = 4 * row * kScreenWidth + 4 * column;
      if (isUniformBlock(grid, row, column))
        interpolateBlock(grid, cell, blockOffset, frameBuffer);
      else
        traceBlock(scene, grid, row, column, cell, blockOffset, frameBuffer);
    }
  }
}

void renderFrameWith(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  // A pixel's px depends on its column only and its py on its row only.
  float pxOfColumn[kScreenWidth];
  float pyOfRow[kScreenHeight];
  for (int x = 0; x < kScreenWidth; ++x) pxOfColumn[x] = pixelPosition(x, 0).px;
  for (int y = 0; y < kScreenHeight; ++y) pyOfRow[y] = pixelPosition(0, y).py;

  float px[kCoarseSampleCount];
  float py[kCoarseSampleCount];
  int count = 0;
  for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
    for (int column = 0; column < kGridColumns; ++column) {
      px[count] = pxOfColumn[4 * column];
      py[count] = pyOfRow[4 * row];
      ++count;
    }
  }
  traceSamples(scene, count, px, py, &grid.colour[kFirstCoarseCell], &grid.signature[kFirstCoarseCell]);

  // Row by row of blocks: trace the pixels of its non-uniform blocks together,
  // then draw the row's blocks left to right.
  std::int16_t traced[kBlockColumns * kRetracedPerBlock];
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    count = 0;
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      if (isUniformBlock(grid, row, column)) continue;
      for (int j = 0; j < 4; ++j) {
        for (int m = j == 0 ? 1 : 0; m < 4; ++m) {
          px[count] = pxOfColumn[4 * column + m];
          py[count] = pyOfRow[4 * row + j];
          ++count;
        }
      }
    }
    traceSamples(scene, count, px, py, traced, nullptr);

    const std::int16_t* next = traced;
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      const int cell = row * kGridColumns + column;
      const int blockOffset = 4 * row * kScreenWidth + 4 * column;
      if (isUniformBlock(grid, row, column)) {
        interpolateBlockByShift(grid, cell, blockOffset, frameBuffer);
      } else {
        storeTracedBlock(grid, cell, next, blockOffset, frameBuffer);
        next += kRetracedPerBlock;
      }
    }
  }
}

void renderFrame(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer) {
  renderFrameWith(fastestSampleBatchTracer(), scene, grid, frameBuffer);
}
