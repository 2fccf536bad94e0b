// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "machine/frame_buffer.h"
#include "renderer/lane_kernels.h"
#include "renderer/ray_batch.h"
#include "renderer/scene.h"

namespace orbitals {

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

// The primary rays of the coarse samples, in the order of coarseSamplePosition,
// and of the picture area's re-traced pixels (all but the top-left one of each
// block, the coarse sample's), block by block in row-major order and in the
// order of retracedPixelOffset within a block, 16 rays a block (the 15th again
// last), for one eye distance and ground sphere: no frame moves them, so a run
// computes their set-ups once.
struct PrimaryRayTable {
  float eyeDistance = 0;
  SceneObject ground;
  RayBatch coarse;
  RayBatch blocks;

  // Whether the table holds the rays of this scene's camera and ground.
  bool servesScene(const Scene& scene) const;
};

// What the fast renderer needs from frame to frame besides its table: the
// coarse samples' palette indices and signatures in the order traced, and the
// rays of a chunk of the frame's re-traced pixels and their palette indices.
struct FrameScratch {
  FrameScratch();
  std::unique_ptr<std::int16_t[]> coarseColour, coarseSignature;  // kCoarseSampleCount entries each
  RayBatch retraced;
  std::unique_ptr<std::int16_t[]> traced;  // retraced.paddedCount() entries
};

// Draws frames with a lane kernel: the coarse pass into the grid, then the 4 x 4
// blocks, interpolated where the four corner signatures agree and traced
// pixel by pixel elsewhere. The samples are traced in batches: the coarse
// grid, then the re-traced pixels of the non-uniform blocks, a chunk of blocks
// at a time. The pixels are stored in the same order and with the same values
// as renderFrameStraightforward's.
class FastRenderer {
 public:
  explicit FastRenderer(const LaneKernel& kernel = widestLaneKernel());

  const LaneKernel& kernel() const { return *kernel_; }

  // Draws the current frame of `scene` into the display's frame buffer or a
  // picture of plain bytes; returns the number of uniform blocks. Builds the
  // table first when it has none for the scene's camera and ground.
  int render(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer);
  int render(const Scene& scene, CoarseGrid& grid, FramePixels& pixels);

  // Builds the table for this scene's camera and ground, unless it has it.
  void prepare(const Scene& scene);
  // render on several threads at once, each with its own scratch: the table
  // must serve the scene already (prepare), and stays as it is.
  int renderWith(FrameScratch& scratch, const Scene& scene, CoarseGrid& grid, FramePixels& pixels) const;

 private:
  const LaneKernel* kernel_;
  PrimaryRayTable table_;
  FrameScratch scratch_;
};

// The same frame, one traceSample call per sample in the order the samples are
// met: the reference the fast renderer is checked and measured against.
int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FrameBuffer& frameBuffer);
int renderFrameStraightforward(const Scene& scene, CoarseGrid& grid, FramePixels& pixels);

// The coarse samples in the order the fast renderer traces them: tiles of 2
// grid columns by 4 grid rows, the tiles of a band of 4 rows from left to
// right, the bands from the top, row by row within a tile. The position of the k-th.
ScreenPosition coarseSamplePosition(int k);

// A pixel of a 4 x 4 block: m to the right of its top-left one, j down.
struct BlockPixelOffset {
  int m = 0;
  int j = 0;
};
// The n-th (0 to 14) of a block's re-traced pixels in the order the fast
// renderer traces them: column by column from the left, each from the top,
// all but the top-left one (the coarse sample's). The blocks of a row follow
// each other from left to right, so a lane group that spans two neighbouring
// blocks holds neighbouring columns of pixels, which more often share a path
// than the bottom row of one block and the top row of the next.
constexpr BlockPixelOffset retracedPixelOffset(int n) { return {(n + 1) / 4, (n + 1) % 4}; }

// Whether the block at (row, column) was interpolated in the frame whose coarse pass the grid holds.
bool isUniformBlock(const CoarseGrid& grid, int row, int column);
int countUniformBlocks(const CoarseGrid& grid);
// traceSample calls (samples traced) of a frame with that many uniform blocks.
inline int tracerCallsForFrame(int uniformBlocks) { return kCoarseSampleCount + 15 * (kBlockCount - uniformBlocks); }

}  // namespace orbitals
