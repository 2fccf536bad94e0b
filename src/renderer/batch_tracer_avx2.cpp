// SPDX-License-Identifier: MIT
// The batch tracer built for AVX2 with FMA (this file alone is compiled with -mavx2 -mfma);
// run it only where cpuHasAvx2() holds.
#include "renderer/batch_tracer_lanes.inc"

void traceSampleBatchAvx2(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                          std::int16_t* signature) {
  traceBatch(scene, count, rays, colour, signature);
}

void setUpPrimaryRaysAvx2(const Scene& scene, int count, const float* px, const float* py,
                          const PrimaryRaySetUps& setUps) {
  setUpBatch(scene, count, px, py, setUps);
}
