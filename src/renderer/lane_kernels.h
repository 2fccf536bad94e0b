// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "renderer/ray_batch.h"
#include "renderer/scene.h"

namespace orbitals {

// The most lanes any kernel traces side by side; a batch padded to it suits every kernel.
inline constexpr int kWidestGroup = 32;

// The fast renderer's work on one instruction set: several samples side by
// side in SIMD lanes, each exactly as traceSample computes it, the same steps
// in the same order, every named quantity rounded to float after its step.
// Every kernel gives the same values.
struct LaneKernel {
  std::string_view name;   // "sse2", "avx2", "avx512", as ORBITALS_RENDERER names them
  std::string_view title;  // "SSE2", "AVX2", "AVX-512"
  int lanes = 1;           // the rays of a group; a batch must be padded to a whole number of them
  bool (*runsHere)() = nullptr;
  // Computes the set-up of every ray of the padded batch from its position.
  void (*setUp)(const Scene& scene, RayBatch& rays) = nullptr;
  // Traces every ray of the padded batch in `scene`, whose set-ups are
  // setUp's for it: colour[k] receives the palette index of ray k and, when
  // signature is not null, signature[k] its signature. Both arrays hold
  // rays.paddedCount() entries.
  void (*trace)(const Scene& scene, const RayBatch& rays, std::int16_t* colour, std::int16_t* signature) = nullptr;
};

// Every kernel built into the program, narrowest lanes first; those that
// cannot run here are listed too (runsHere tells).
std::span<const LaneKernel* const> laneKernels();
// The kernel with this name, or null.
const LaneKernel* laneKernelNamed(std::string_view name);
// The widest kernel that runs here.
const LaneKernel& widestLaneKernel();

// Each instruction set's kernel, defined where it is compiled for it: on
// 64-bit ARM NEON's, elsewhere (x86-64, WebAssembly) those of x86.
#if defined(__aarch64__)
extern const LaneKernel kNeonLaneKernel;
#else
extern const LaneKernel kSse2LaneKernel;
extern const LaneKernel kAvx2LaneKernel;
extern const LaneKernel kAvx512LaneKernel;

bool cpuHasAvx2();    // with FMA
bool cpuHasAvx512();  // the F and DQ parts, with FMA
#endif

}  // namespace orbitals
