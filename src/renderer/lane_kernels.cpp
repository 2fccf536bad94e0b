// SPDX-License-Identifier: MIT
#include "renderer/lane_kernels.h"

#include <iterator>

namespace {

const LaneKernel* const kKernels[] = {&kSse2LaneKernel, &kAvx2LaneKernel, &kAvx512LaneKernel};

}  // namespace

std::span<const LaneKernel* const> laneKernels() { return kKernels; }

const LaneKernel* laneKernelNamed(std::string_view name) {
  for (const LaneKernel* kernel : kKernels)
    if (kernel->name == name) return kernel;
  return nullptr;
}

const LaneKernel& widestLaneKernel() {
  for (auto kernel = std::rbegin(kKernels); kernel != std::rend(kKernels); ++kernel)
    if ((*kernel)->runsHere()) return **kernel;
  return kSse2LaneKernel;
}

#if defined(__x86_64__) || defined(__i386__)
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

bool cpuHasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("fma");
}
#else
// The wider lanes are x86's alone; elsewhere (WebAssembly's 128-bit SIMD) the SSE2 ones run.
bool cpuHasAvx2() { return false; }

bool cpuHasAvx512() { return false; }
#endif
