// SPDX-License-Identifier: MIT
#include "renderer/ray_batch.h"

#include <algorithm>
#include <new>

#include "renderer/lane_kernels.h"

namespace orbitals {

int roomWithPadding(int rays) { return (rays + kWidestGroup - 1) / kWidestGroup * kWidestGroup; }

namespace {

// A group's vector loads then never straddle two cache lines: the room is a
// whole number of lines (kWidestGroup floats).
constexpr std::align_val_t kCacheLine{64};

}  // namespace

RayBatch::RayBatch(int rays)
    : values_(static_cast<float*>(::operator new[](sizeof(float) * kQuantities * roomWithPadding(rays), kCacheLine))),
      room_(roomWithPadding(rays)) {}

void RayBatch::Release::operator()(float* values) const { ::operator delete[](values, kCacheLine); }

void RayBatch::padToLanes(int lanes) {
  if (count_ == 0) return;
  padded_ = (count_ + lanes - 1) / lanes * lanes;
  assert(padded_ <= room_);
  for (int q = 0; q < kQuantities; ++q) std::fill(quantity(q) + count_, quantity(q) + padded_, quantity(q)[count_ - 1]);
}

}  // namespace orbitals
