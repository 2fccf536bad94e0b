// SPDX-License-Identifier: MIT
// The batch tracer built for AVX-512 (this file alone is compiled with
// -mavx512f -mavx512dq); run it only where cpuHasAvx512() holds.
#include "renderer/batch_tracer_lanes.inc"

void traceSampleBatchAvx512(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                            std::int16_t* signature) {
  traceBatch(scene, count, rays, colour, signature);
}

void setUpPrimaryRaysAvx512(const Scene& scene, int count, const float* px, const float* py,
                            const PrimaryRaySetUps& setUps) {
  setUpBatch(scene, count, px, py, setUps);
}
