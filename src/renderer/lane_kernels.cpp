// SPDX-License-Identifier: MIT
#include "renderer/lane_kernels.h"

#include <iterator>

namespace orbitals {

namespace {

#if defined(__aarch64__)
const LaneKernel* const kKernels[] = {&kNeonLaneKernel};
#else
const LaneKernel* const kKernels[] = {&kSse2LaneKernel, &kAvx2LaneKernel, &kAvx512LaneKernel};
#endif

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
  return *kKernels[0];  // the narrowest runs on every machine of its kind
}

#if defined(__x86_64__) || defined(__i386__)
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

bool cpuHasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("fma");
}
#elif defined(__EMSCRIPTEN__)
// The wider lanes are x86's alone; on WebAssembly's 128-bit SIMD the SSE2 ones run.
bool cpuHasAvx2() { return false; }

bool cpuHasAvx512() { return false; }
#endif

}  // namespace orbitals
