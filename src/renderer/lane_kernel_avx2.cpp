// SPDX-License-Identifier: MIT
// The lane kernel built for AVX2 with FMA (this file alone is compiled with
// -mavx2 -mfma); it runs only where cpuHasAvx2() holds.
#include "renderer/lane_kernel.inc"

namespace orbitals {

extern const LaneKernel kAvx2LaneKernel{"avx2", "AVX2", kLanes, cpuHasAvx2, setUpBatch, traceBatch};

}  // namespace orbitals
