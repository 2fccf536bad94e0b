// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "renderer/scene.h"
#include "renderer/tracer_constants.h"

// What a primary ray needs before its first bounce that no frame changes, as
// traceSample computes it: its direction D, and the root of its test against
// the ground sphere (slot 2, which never moves) where that root makes the
// sphere a candidate of the first bounce (the line meets the sphere, the root
// is ahead of the origin and below kNothingHit), else kNothingHit.
struct PrimaryRaySetUp {
  float dx = 0;
  float dy = 0;
  float dz = 0;
  float groundRoot = 0;
};

// Where the set-ups of a batch of rays go, one array per quantity.
struct PrimaryRaySetUps {
  float* dx;
  float* dy;
  float* dz;
  float* groundRoot;
};

// The set-ups of `count` primary rays through (px[k], py[k]), into entry k of
// each array of `setUps`, on the widest lanes this machine has (they all give
// the same values).
void setUpPrimaryRays(const Scene& scene, int count, const float* px, const float* py, const PrimaryRaySetUps& setUps);
// The set-up of one ray.
PrimaryRaySetUp primaryRaySetUp(const Scene& scene, float px, float py);

// A batch of primary rays: the screen-plane positions and their set-ups.
struct PrimaryRays {
  const float* px;
  const float* py;
  const float* dx;
  const float* dy;
  const float* dz;
  const float* groundRoot;
};

// Traces `count` samples at once, each exactly as traceSample would: the same
// steps in the same order, every named quantity rounded to float after its
// step, several samples side by side in SIMD lanes. colour[k] receives the
// palette index of sample k; when signature is not null, signature[k]
// receives its signature. The set-ups must be primaryRaySetUp's for `scene`.
using SampleBatchTracer = void (*)(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                                   std::int16_t* signature);

// The same results from three instruction sets; the AVX2 and AVX-512 ones may
// only run where cpuHasAvx2() and cpuHasAvx512() say so.
void traceSampleBatchSse2(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                          std::int16_t* signature);
void traceSampleBatchAvx2(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                          std::int16_t* signature);
void traceSampleBatchAvx512(const Scene& scene, int count, const PrimaryRays& rays, std::int16_t* colour,
                            std::int16_t* signature);

// setUpPrimaryRays on each instruction set, under the same conditions.
void setUpPrimaryRaysSse2(const Scene& scene, int count, const float* px, const float* py,
                          const PrimaryRaySetUps& setUps);
void setUpPrimaryRaysAvx2(const Scene& scene, int count, const float* px, const float* py,
                          const PrimaryRaySetUps& setUps);
void setUpPrimaryRaysAvx512(const Scene& scene, int count, const float* px, const float* py,
                            const PrimaryRaySetUps& setUps);

bool cpuHasAvx2();    // with FMA
bool cpuHasAvx512();  // the F and DQ parts, with FMA
// The fastest of the above that this machine runs.
SampleBatchTracer fastestSampleBatchTracer();
