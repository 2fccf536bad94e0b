// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cassert>
#include <memory>

namespace orbitals {

// A batch of primary rays, one array per quantity: each ray's screen-plane
// position (px, py) and its set-up, what the ray needs before its first
// bounce that no frame changes, as traceSample computes it: its scale s =
// 1 / sqrt(px^2 + py^2 + eyeDistance^2), from which its direction D follows
// in three float products, and the root of its test against the ground
// sphere (slot 2, which never moves) where that root makes the sphere a
// candidate of the first bounce (the line meets the sphere, the root is ahead
// of the origin and below kNothingHit), else kNothingHit.
//
// A lane kernel traces whole groups of lanes: padToLanes fills the last,
// partial group with copies of the last ray, whose results the caller ignores.
// The room is taken once, and its pages are touched only as rays fill it.
class RayBatch {
 public:
  RayBatch() = default;
  // An empty batch with room for `rays` rays and the padding of any kernel.
  explicit RayBatch(int rays);

  // The rays appended, and that many rounded up by the padding.
  int count() const { return count_; }
  int paddedCount() const { return padded_; }

  // A ray at (x, y) whose set-up is still to be computed.
  void append(float x, float y) {
    assert(count_ < room_);
    px()[count_] = x;
    py()[count_] = y;
    padded_ = ++count_;
  }
  // Rays first .. first + n - 1 of another batch, with their set-ups; inline,
  // so that a constant n becomes a few vector moves instead of calls.
  void append(const RayBatch& from, int first, int n) {
    assert(count_ + n <= room_ && first + n <= from.padded_);
    for (int q = 0; q < kQuantities; ++q) std::copy_n(from.quantity(q) + first, n, quantity(q) + count_);
    padded_ = count_ += n;
  }
  // The same rays, whose positions the caller knows to be x[k] + dx, y[k] + dy:
  // only their set-ups are read, which halves what is read of `from`.
  void append(const RayBatch& from, int first, int n, float dx, const float* __restrict x, float dy,
              const float* __restrict y) {
    assert(count_ + n <= room_ && first + n <= from.padded_);
    float* __restrict toX = px() + count_;  // apart from x and y: the loops vectorise
    float* __restrict toY = py() + count_;
    for (int k = 0; k < n; ++k) toX[k] = x[k] + dx;
    for (int k = 0; k < n; ++k) toY[k] = y[k] + dy;
    std::copy_n(from.scale() + first, n, scale() + count_);
    std::copy_n(from.groundRoot() + first, n, groundRoot() + count_);
    padded_ = count_ += n;
  }
  // Empties the batch; its room stays.
  void clear() { count_ = padded_ = 0; }
  // Repeats the last ray until the batch is a whole number of groups of `lanes`.
  void padToLanes(int lanes);

  // Each quantity's paddedCount() values.
  const float* px() const { return quantity(0); }
  const float* py() const { return quantity(1); }
  const float* scale() const { return quantity(2); }
  const float* groundRoot() const { return quantity(3); }
  float* px() { return quantity(0); }
  float* py() { return quantity(1); }
  float* scale() { return quantity(2); }
  float* groundRoot() { return quantity(3); }

 private:
  static constexpr int kQuantities = 4;
  const float* quantity(int q) const { return values_.get() + static_cast<std::ptrdiff_t>(q) * room_; }
  float* quantity(int q) { return values_.get() + static_cast<std::ptrdiff_t>(q) * room_; }

  struct Release {
    void operator()(float* values) const;
  };
  std::unique_ptr<float[], Release> values_;  // kQuantities arrays of room_ floats, each on a cache line's start
  int room_ = 0;
  int count_ = 0;
  int padded_ = 0;
};

// `rays` rounded up to a whole number of the widest group of lanes: the room
// a kernel's results need.
int roomWithPadding(int rays);

}  // namespace orbitals
