// SPDX-License-Identifier: MIT
// The lane kernel built for AVX-512 (this file alone is compiled with
// -mavx512f -mavx512dq -mfma); it runs only where cpuHasAvx512() holds.
#include "renderer/lane_kernel.inc"

namespace orbitals {

extern const LaneKernel kAvx512LaneKernel{"avx512", "AVX-512", kLanes, cpuHasAvx512, setUpBatch, traceBatch};

}  // namespace orbitals
