// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "machine/frame_buffer.h"
#include "renderer/batch_tracer.h"
#include "renderer/scene.h"

inline constexpr int kGridColumns = 80;
inline constexpr int kGridRows = 45;  // rows 0..4 exist but are never traced
inline constexpr int kGridCells = kGridColumns * kGridRows;
inline constexpr int kFirstGridRow = 5;
inline constexpr int kLastGridRow = 44;
inline constexpr int kFirstBlockRow = 6;
inline constexpr int kLastBlockRow = 43;
inline constexpr int kFirstBlockColumn = 2;
inline constexpr int kLastBlockColumn = 77;
inline constexpr int kBlockCount = (kLastBlockRow - kFirstBlockRow + 1) * (kLastBlockColumn - kFirstBlockColumn + 1);
inline constexpr int kCoarseSampleCount = (kLastGridRow - kFirstGridRow + 1) * kGridColumns;

// One coarse sample every 4 pixels: its palette index and its signature.
struct CoarseGrid {
  std::int16_t colour[kGridCells];
  std::int16_t signature[kGridCells];
};

// Draws the current frame of `scene` straight into `frameBuffer`: the coarse
// pass into `grid`, then the 4 x 4 blocks, interpolated where the four corner
// signatures agree and traced pixel by pixel elsewhere. The samples are traced
// in two batches (the coarse grid, then the re-traced pixels of all the
// non-uniform blocks) by the fastest batch tracer; the pixels are stored in the
// same order and with the same values as renderFrameStraightforward's.
void renderFrame(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer);
// renderFrame with a chosen batch tracer, into the display's frame buffer or a
// picture of plain bytes; returns the number of uniform blocks.
int renderFrameWith(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer);
int renderFrameWith(SampleBatchTracer traceSamples, const Scene& scene, CoarseGrid& grid, FramePixels& pixels);
// The same frame, one traceSample call per sample in the order the samples are
// met: the reference the fast renderer is checked and measured against.
int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer);
int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FramePixels& pixels);

// Whether the block at (row, column) was interpolated by the last renderFrame.
bool isUniformBlock(const CoarseGrid& grid, int row, int column);
int countUniformBlocks(const CoarseGrid& grid);
// traceSample calls that the last renderFrame made.
inline int tracerCallsForFrame(int uniformBlocks) { return kCoarseSampleCount + 15 * (kBlockCount - uniformBlocks); }
