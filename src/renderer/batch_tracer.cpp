#include "renderer/batch_tracer.h"

bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

bool cpuHasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"); }

SampleBatchTracer fastestSampleBatchTracer() {
  static const SampleBatchTracer fastest = cpuHasAvx512() ? traceSampleBatchAvx512
                                           : cpuHasAvx2() ? traceSampleBatchAvx2
                                                          : traceSampleBatchSse2;
  return fastest;
}
