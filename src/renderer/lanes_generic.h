// SPDX-License-Identifier: MIT
#pragma once

// The lane vocabulary in GCC's generic vectors alone, which the compiler maps
// to the machine's own SIMD: on 64-bit ARM, NEON's 128-bit vectors of two
// doubles. The same names as lanes_x86.h gives (see there), with internal
// linkage. Every operation here is one IEEE operation per lane, rounded to
// nearest as the x86 instructions round, so the kernel's values are the same.

#include <cstdint>

namespace orbitals {

namespace {

// Every helper is forced inline: called, they would pass their vectors through memory.
#define ORBITALS_INLINE [[gnu::always_inline]] inline

// The native vectors: two doubles, their truth values (all ones or all zeros
// per lane) and their floats.
typedef double NativeLanes __attribute__((vector_size(16)));
typedef std::int64_t NativeMask __attribute__((vector_size(16)));
typedef NativeMask NativeBools;
typedef float NativeFloats __attribute__((vector_size(8)));
#define ORBITALS_MASK_REGISTERS 0
constexpr int kNativeLanes = sizeof(NativeLanes) / sizeof(double);
constexpr int kGroups = 2;

ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return __builtin_convertvector(a, NativeFloats); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return __builtin_convertvector(a, NativeLanes); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return NativeFloats{value, value}; }

}  // namespace

}  // namespace orbitals

#include "renderer/lane_groups.h"

namespace orbitals {

namespace {

ORBITALS_INLINE bool anyLane(const Bools& mask) {
  NativeMask any = mask.part[0];
  for (int g = 1; g < kGroups; ++g) any |= mask.part[g];
  for (int k = 1; k < kNativeLanes; ++k) any[0] |= any[k];
  return any[0] != 0;
}

// The square root of each lane, correctly rounded (the instruction itself:
// the build has no errno from maths functions).
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) {
  Lanes result;
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kNativeLanes; ++k) result.part[g][k] = __builtin_sqrt(a.part[g][k]);
  return result;
}

// a * b + c, a * b - c and c - a * b for factors a and b that are floats:
// their product is exact in double, so the product and the sum rounded one
// after the other equal what x86's fused multiply-add gives.
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b + c; }
ORBITALS_INLINE Lanes productMinus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b - c; }
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) { return c - a * b; }

#undef ORBITALS_LANEWISE

}  // namespace

}  // namespace orbitals
