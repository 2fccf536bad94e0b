// SPDX-License-Identifier: MIT
// The lane kernel for 64-bit ARM, in generic vectors that are NEON's there.
#include "renderer/lane_kernel.inc"

namespace orbitals {

extern const LaneKernel kNeonLaneKernel{"neon", "NEON", kLanes, [] { return true; }, setUpBatch, traceBatch};

}  // namespace orbitals
