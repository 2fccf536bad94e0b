// SPDX-License-Identifier: MIT
#include "renderer/ray_batch.h"

#include <algorithm>

#include "renderer/lane_kernels.h"
#include "renderer/large_buffer.h"

namespace orbitals {

int roomWithPadding(int rays) { return (rays + kWidestGroup - 1) / kWidestGroup * kWidestGroup; }

// A group's vector loads never straddle two cache lines: the values start on a
// line, and the room is a whole number of lines (kWidestGroup floats).
RayBatch::RayBatch(int rays)
    : values_(static_cast<float*>(allocateLargeBuffer(sizeof(float) * kQuantities * roomWithPadding(rays)))),
      room_(roomWithPadding(rays)) {}

void RayBatch::Release::operator()(float* values) const { releaseLargeBuffer(values); }

void RayBatch::padToLanes(int lanes) {
  if (count_ == 0) return;
  padded_ = (count_ + lanes - 1) / lanes * lanes;
  assert(padded_ <= room_);
  for (int q = 0; q < kQuantities; ++q) std::fill(quantity(q) + count_, quantity(q) + padded_, quantity(q)[count_ - 1]);
}

}  // namespace orbitals
