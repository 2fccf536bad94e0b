// SPDX-License-Identifier: MIT
#pragma once

// The lane vocabulary on x86 (SSE2, AVX2 with FMA, AVX-512) and on
// WebAssembly, whose compiler maps SSE2's intrinsics to its 128-bit SIMD:
// vectors of doubles that carry floats' values, their truth values and
// integers, and the few operations the lane kernel is written in. Included
// through lane_vocabulary.h by each instruction set's kernel, whose
// translation unit gets its own copy (internal linkage), so that code built
// for a wider instruction set is never linked into a narrower path; the
// macros the compiler sets for the instruction set pick the vectors.
//
// What the kernel needs of a vocabulary: Lanes (doubles), Floats (floats, one
// per double of Lanes), Ints (64-bit integers) and Bools (truth values), each
// kLanes wide; their arithmetic, comparisons and select; splat, splatInts,
// splatBools, splatFloats; anyLane; sqrtLanes; throughFloat; productPlus,
// productMinus and minusProduct; narrowed and widened; lane(), load() and storeShorts().
// lane_groups.h builds most of them from the native vectors, which are this
// header's.

// The kernel's helpers pass vectors between internal functions only, so the
// calling-convention notes about wide vectors do not apply. GCC 12's AVX-512
// intrinsics start from a deliberately undefined vector, which it then reports
// as maybe uninitialised where they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#if defined(__AVX512F__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif

#include <immintrin.h>

#include <cstdint>

namespace orbitals {

namespace {

// Every helper is forced inline: called, they would pass their vectors through memory.
#define ORBITALS_INLINE [[gnu::always_inline]] inline

// The native vectors. (Generic vectors wider than the machine's would have
// their comparisons split into scalar code.) A truth value per lane: AVX-512's
// mask registers, else all ones or all zeros per lane.
#if defined(__AVX512F__)
typedef double NativeLanes __attribute__((vector_size(64)));
typedef __m256 NativeFloats;
typedef __mmask8 NativeBools;
#define ORBITALS_MASK_REGISTERS 1
#elif defined(__AVX2__)
typedef double NativeLanes __attribute__((vector_size(32)));
typedef __m128 NativeFloats;
#else
typedef double NativeLanes __attribute__((vector_size(16)));
typedef __m128 NativeFloats;  // two lanes used
#endif
typedef std::int64_t NativeMask __attribute__((vector_size(sizeof(NativeLanes))));
#if !defined(__AVX512F__)
typedef NativeMask NativeBools;
#define ORBITALS_MASK_REGISTERS 0
#endif
constexpr int kNativeLanes = sizeof(NativeLanes) / sizeof(double);
constexpr int kGroups = 2;

#if defined(__AVX512F__)
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm512_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm512_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm256_set1_ps(value); }
#elif defined(__AVX2__)
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm256_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm256_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm_set1_ps(value); }
#else
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm_set1_ps(value); }
#endif

}  // namespace

}  // namespace orbitals

#include "renderer/lane_groups.h"

namespace orbitals {

namespace {

#if defined(__AVX512F__)
ORBITALS_INLINE Bools operator<(const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Bools, _mm512_cmp_pd_mask(a.part[g], b.part[g], _CMP_LT_OQ));
}
ORBITALS_INLINE Bools operator<=(const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Bools, _mm512_cmp_pd_mask(a.part[g], b.part[g], _CMP_LE_OQ));
}
ORBITALS_INLINE Bools operator==(const Ints& a, std::int64_t b) {
  ORBITALS_LANEWISE(Bools, _mm512_cmpeq_epi64_mask((__m512i)a.part[g], _mm512_set1_epi64(b)));
}
ORBITALS_INLINE Bools operator~(const Bools& a) { ORBITALS_LANEWISE(Bools, static_cast<__mmask8>(~a.part[g])); }
ORBITALS_INLINE Lanes select(const Bools& mask, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, _mm512_mask_blend_pd(mask.part[g], b.part[g], a.part[g]));
}
ORBITALS_INLINE Ints select(const Bools& mask, const Ints& a, const Ints& b) {
  ORBITALS_LANEWISE(Ints, (NativeMask)_mm512_mask_blend_epi64(mask.part[g], (__m512i)b.part[g], (__m512i)a.part[g]));
}
ORBITALS_INLINE Bools splatBools(bool value) {
  Bools lanes;
  for (auto& part : lanes.part) part = value ? 0xff : 0;
  return lanes;
}
ORBITALS_INLINE bool anyLane(const Bools& mask) {
  __mmask8 any = mask.part[0];
  for (int g = 1; g < kGroups; ++g) any |= mask.part[g];
  return any != 0;
}
#else
ORBITALS_INLINE bool anyLane(const Bools& mask) {
  NativeMask any = mask.part[0];
  for (int g = 1; g < kGroups; ++g) any |= mask.part[g];
#if defined(__AVX2__)
  return !_mm256_testz_si256((__m256i)any, (__m256i)any);
#else
  return _mm_movemask_pd(_mm_castsi128_pd((__m128i)any)) != 0;
#endif
}
#endif

#if defined(__AVX512F__)
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm512_sqrt_pd(a.part[g])); }
#elif defined(__AVX2__)
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm256_sqrt_pd(a.part[g])); }
#else
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm_sqrt_pd(a.part[g])); }
#endif

// a * b + c, a * b - c and c - a * b for factors a and b that are floats: their product
// is exact in double, so the product and the sum rounded one after the other
// equal the sum rounded once, which a fused multiply-add gives where the
// machine has it.
#if defined(__AVX512F__)
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm512_fmadd_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes productMinus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm512_fmsub_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, _mm512_fnmadd_pd(a.part[g], b.part[g], c.part[g]));
}
#elif defined(__FMA__)
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm256_fmadd_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes productMinus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm256_fmsub_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, _mm256_fnmadd_pd(a.part[g], b.part[g], c.part[g]));
}
#else
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b + c; }
ORBITALS_INLINE Lanes productMinus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b - c; }
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) { return c - a * b; }
#endif

#if defined(__AVX512F__)
// float_rounding.h's roundedToFloat with its last product and difference
// fused: 2^29 x is exact, so one rounding of their difference is the same
// exact value, and the widest lanes, bound by the number of operations
// rather than by their chain, spend one fewer.
ORBITALS_INLINE Lanes roundedToFloat(const Lanes& x) {
  ORBITALS_LANEWISE(Lanes, _mm512_fmsub_pd(x.part[g], _mm512_set1_pd(0x1p29), x.part[g] * (0x1p29 - 1)));
}
#endif

#undef ORBITALS_LANEWISE

}  // namespace

}  // namespace orbitals
