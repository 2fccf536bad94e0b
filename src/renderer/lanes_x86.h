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
// splatBools, splatFloats; anyLane; sqrtLanes; throughFloat; productPlus and
// minusProduct; narrowed and widened; lane() and load().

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

// A group of lanes is kGroups native vectors worked on side by side, so that
// the long chains of dependent steps of one vector overlap with the others'.
// (Generic vectors wider than the machine's would have their comparisons
// split into scalar code.)
#if defined(__AVX512F__)
typedef double NativeLanes __attribute__((vector_size(64)));
#elif defined(__AVX2__)
typedef double NativeLanes __attribute__((vector_size(32)));
#else
typedef double NativeLanes __attribute__((vector_size(16)));
#endif
typedef std::int64_t NativeMask __attribute__((vector_size(sizeof(NativeLanes))));
constexpr int kNativeLanes = sizeof(NativeLanes) / sizeof(double);
constexpr int kGroups = 2;
constexpr int kLanes = kNativeLanes * kGroups;

struct Lanes {
  NativeLanes part[kGroups];
};
// Slot numbers and signatures.
struct Ints {
  NativeMask part[kGroups];
};
// A truth value per lane: AVX-512's mask registers, else all ones or all
// zeros per lane.
struct Bools {
#if defined(__AVX512F__)
  __mmask8 part[kGroups];
#else
  NativeMask part[kGroups];
#endif
};

#define ORBITALS_LANEWISE(Result, expression)                    \
  Result result;                                                 \
  for (int g = 0; g < kGroups; ++g) result.part[g] = expression; \
  return result

ORBITALS_INLINE Lanes operator+(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Lanes, a.part[g] + b.part[g]); }
ORBITALS_INLINE Lanes operator-(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Lanes, a.part[g] - b.part[g]); }
ORBITALS_INLINE Lanes operator*(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Lanes, a.part[g] * b.part[g]); }
ORBITALS_INLINE Lanes operator/(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Lanes, a.part[g] / b.part[g]); }
ORBITALS_INLINE Lanes operator-(const Lanes& a) { ORBITALS_LANEWISE(Lanes, -a.part[g]); }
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
ORBITALS_INLINE Bools operator<(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Bools, a.part[g] < b.part[g]); }
ORBITALS_INLINE Bools operator<=(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Bools, a.part[g] <= b.part[g]); }
ORBITALS_INLINE Bools operator==(const Ints& a, std::int64_t b) { ORBITALS_LANEWISE(Bools, a.part[g] == b); }
ORBITALS_INLINE Bools operator~(const Bools& a) { ORBITALS_LANEWISE(Bools, ~a.part[g]); }
ORBITALS_INLINE Lanes select(const Bools& mask, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, mask.part[g] ? a.part[g] : b.part[g]);
}
ORBITALS_INLINE Ints select(const Bools& mask, const Ints& a, const Ints& b) {
  ORBITALS_LANEWISE(Ints, mask.part[g] ? a.part[g] : b.part[g]);
}
ORBITALS_INLINE Bools splatBools(bool value) {
  Bools lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value ? -1 : 0;
  return lanes;
}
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
ORBITALS_INLINE Bools operator&(const Bools& a, const Bools& b) { ORBITALS_LANEWISE(Bools, a.part[g] & b.part[g]); }
ORBITALS_INLINE Bools operator|(const Bools& a, const Bools& b) { ORBITALS_LANEWISE(Bools, a.part[g] | b.part[g]); }
ORBITALS_INLINE Ints operator+(const Ints& a, std::int64_t b) { ORBITALS_LANEWISE(Ints, a.part[g] + b); }
ORBITALS_INLINE Ints operator+(const Ints& a, const Ints& b) { ORBITALS_LANEWISE(Ints, a.part[g] + b.part[g]); }
ORBITALS_INLINE Ints operator<<(const Ints& a, int b) { ORBITALS_LANEWISE(Ints, a.part[g] << b); }

ORBITALS_INLINE Lanes splat(double value) {
  Lanes lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value;
  return lanes;
}
// With a constant, for float_rounding.h's helpers.
ORBITALS_INLINE Lanes operator*(const Lanes& a, double b) { return a * splat(b); }
ORBITALS_INLINE Lanes operator+(const Lanes& a, double b) { return a + splat(b); }
ORBITALS_INLINE Lanes operator-(const Lanes& a, double b) { return a - splat(b); }

// throughFloat: the value converted to float and back, as a store does, also
// below float's normal range.
#if defined(__AVX512F__)
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm512_sqrt_pd(a.part[g])); }
ORBITALS_INLINE Lanes throughFloat(const Lanes& a) {
  ORBITALS_LANEWISE(Lanes, _mm512_cvtps_pd(_mm512_cvtpd_ps(a.part[g])));
}
#elif defined(__AVX2__)
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm256_sqrt_pd(a.part[g])); }
ORBITALS_INLINE Lanes throughFloat(const Lanes& a) {
  ORBITALS_LANEWISE(Lanes, _mm256_cvtps_pd(_mm256_cvtpd_ps(a.part[g])));
}
#else
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm_sqrt_pd(a.part[g])); }
ORBITALS_INLINE Lanes throughFloat(const Lanes& a) { ORBITALS_LANEWISE(Lanes, _mm_cvtps_pd(_mm_cvtpd_ps(a.part[g]))); }
#endif

// a * b + c and c - a * b for factors a and b that are floats: their product
// is exact in double, so the product and the sum rounded one after the other
// equal the sum rounded once, which a fused multiply-add gives where the
// machine has it.
#if defined(__AVX512F__)
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm512_fmadd_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, _mm512_fnmadd_pd(a.part[g], b.part[g], c.part[g]));
}
#elif defined(__FMA__)
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) {
  ORBITALS_LANEWISE(Lanes, _mm256_fmadd_pd(a.part[g], b.part[g], c.part[g]));
}
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, _mm256_fnmadd_pd(a.part[g], b.part[g], c.part[g]));
}
#else
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b + c; }
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) { return c - a * b; }
#endif

// Floats: the lanes' values as floats, one float per double of each native
// vector. A step that is one subtraction or multiplication of two floats is
// done on them: the float operation rounds once to float, which equals the
// operation in double or long double rounded to float, since 53 >= 2 * 24 + 2.
// It takes two operations where the double and its rounding take four.
#if defined(__AVX512F__)
typedef __m256 NativeFloats;
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm512_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm512_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm256_set1_ps(value); }
#elif defined(__AVX2__)
typedef __m128 NativeFloats;
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm256_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm256_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm_set1_ps(value); }
#else
typedef __m128 NativeFloats;  // two lanes used
ORBITALS_INLINE NativeFloats narrowed(NativeLanes a) { return _mm_cvtpd_ps(a); }
ORBITALS_INLINE NativeLanes widened(NativeFloats a) { return _mm_cvtps_pd(a); }
ORBITALS_INLINE NativeFloats splatNativeFloats(float value) { return _mm_set1_ps(value); }
#endif
struct Floats {
  NativeFloats part[kGroups];
};
// The lanes rounded to float, to nearest with ties to even, as a store does
// (exactly the lanes where they hold floats), and back.
ORBITALS_INLINE Floats narrowed(const Lanes& a) { ORBITALS_LANEWISE(Floats, narrowed(a.part[g])); }
ORBITALS_INLINE Lanes widened(const Floats& a) { ORBITALS_LANEWISE(Lanes, widened(a.part[g])); }
ORBITALS_INLINE Floats splatFloats(float value) {
  Floats lanes;
  for (auto& part : lanes.part) part = splatNativeFloats(value);
  return lanes;
}
ORBITALS_INLINE Floats operator-(const Floats& a, const Floats& b) { ORBITALS_LANEWISE(Floats, a.part[g] - b.part[g]); }
ORBITALS_INLINE Floats operator*(const Floats& a, const Floats& b) { ORBITALS_LANEWISE(Floats, a.part[g] * b.part[g]); }

#undef ORBITALS_LANEWISE

ORBITALS_INLINE Ints splatInts(std::int64_t value) {
  Ints lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value;
  return lanes;
}

ORBITALS_INLINE double lane(const Lanes& lanes, int k) { return lanes.part[k / kNativeLanes][k % kNativeLanes]; }
ORBITALS_INLINE std::int64_t lane(const Ints& lanes, int k) { return lanes.part[k / kNativeLanes][k % kNativeLanes]; }

ORBITALS_INLINE Lanes load(const float* values) {
  Lanes lanes;
  for (int k = 0; k < kLanes; ++k) lanes.part[k / kNativeLanes][k % kNativeLanes] = values[k];
  return lanes;
}

}  // namespace

}  // namespace orbitals
