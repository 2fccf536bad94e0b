// SPDX-License-Identifier: MIT
// The lane kernel for every x86-64 machine (SSE2, the baseline) and WebAssembly.
#include "renderer/lane_kernel.inc"

namespace orbitals {

extern const LaneKernel kSse2LaneKernel{"sse2", "SSE2", kLanes, [] { return true; }, setUpBatch, traceBatch};

}  // namespace orbitals
