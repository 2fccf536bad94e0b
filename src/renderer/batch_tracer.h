#pragma once

#include <cstdint>

#include "renderer/scene.h"

// Traces `count` samples at once, each exactly as traceSample would: the same
// steps in the same order, every named quantity rounded to float after its
// step, several samples side by side in SIMD lanes. colour[k] receives the
// palette index of (px[k], py[k]); when signature is not null, signature[k]
// receives its signature.
using SampleBatchTracer = void (*)(const Scene& scene, int count, const float* px, const float* py,
                                   std::int16_t* colour, std::int16_t* signature);

// The same results from three instruction sets; the AVX2 and AVX-512 ones may
// only run where cpuHasAvx2() and cpuHasAvx512() say so.
void traceSampleBatchSse2(const Scene& scene, int count, const float* px, const float* py, std::int16_t* colour,
                          std::int16_t* signature);
void traceSampleBatchAvx2(const Scene& scene, int count, const float* px, const float* py, std::int16_t* colour,
                          std::int16_t* signature);
void traceSampleBatchAvx512(const Scene& scene, int count, const float* px, const float* py, std::int16_t* colour,
                            std::int16_t* signature);

bool cpuHasAvx2();
bool cpuHasAvx512();  // the F and DQ parts
// The fastest of the above that this machine runs.
SampleBatchTracer fastestSampleBatchTracer();
