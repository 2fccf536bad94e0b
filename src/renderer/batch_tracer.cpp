// SPDX-License-Identifier: MIT
#include "renderer/batch_tracer.h"

void setUpPrimaryRays(const Scene& scene, int count, const float* px, const float* py, const PrimaryRaySetUps& setUps) {
  using SetUp = void (*)(const Scene&, int, const float*, const float*, const PrimaryRaySetUps&);
  // Chosen on the first call and kept, widest lanes first, so the processor is asked only once.
  static const SetUp fastest = cpuHasAvx512() ? setUpPrimaryRaysAvx512
                               : cpuHasAvx2() ? setUpPrimaryRaysAvx2
                                              : setUpPrimaryRaysSse2;
  fastest(scene, count, px, py, setUps);
}

// Runs a batch of one, the addresses of single floats serving as arrays of length 1, so the values
// come from the same code as a large batch.
PrimaryRaySetUp primaryRaySetUp(const Scene& scene, float px, float py) {
  PrimaryRaySetUp setUp;
  setUpPrimaryRays(scene, 1, &px, &py, {&setUp.dx, &setUp.dy, &setUp.dz, &setUp.groundRoot});
  return setUp;
}

#if defined(__x86_64__) || defined(__i386__)
// FMA is asked for separately because the AVX2 code is compiled with it as well.
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

bool cpuHasAvx512() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("fma");
}
#else
// The wider lanes are x86's alone; elsewhere (WebAssembly's 128-bit SIMD) the SSE2 ones run.
bool cpuHasAvx2() { return false; }

bool cpuHasAvx512() { return false; }
#endif

// Selects by the same tests as setUpPrimaryRays, so the set-ups and the tracing use the same
// instruction set.
SampleBatchTracer fastestSampleBatchTracer() {
  static const SampleBatchTracer fastest = cpuHasAvx512() ? traceSampleBatchAvx512
                                           : cpuHasAvx2() ? traceSampleBatchAvx2
                                                          : traceSampleBatchSse2;
  return fastest;
}
