// SPDX-License-Identifier: MIT
// The batch tracer for every x86-64 machine (SSE2, the baseline).
#include "renderer/batch_tracer_lanes.inc"

void traceSampleBatchSse2(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                          std::int16_t* signature) {
  traceBatch(scene, count, rays, colour, signature);
}

void setUpPrimaryRaysSse2(const Scene& scene, int count, const float* px, const float* py,
                          const PrimaryRaySetUps& setUps) {
  setUpBatch(scene, count, px, py, setUps);
}
