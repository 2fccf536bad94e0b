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

// A group of lanes is kGroups native vectors worked on side by side, so that
// the long chains of dependent steps of one vector overlap with the others'.
typedef double NativeLanes __attribute__((vector_size(16)));
typedef std::int64_t NativeMask __attribute__((vector_size(16)));
typedef float NativeFloats __attribute__((vector_size(8)));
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
// A truth value per lane: all ones or all zeros.
struct Bools {
  NativeMask part[kGroups];
};
// The lanes' values as floats, one float per double.
struct Floats {
  NativeFloats part[kGroups];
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
ORBITALS_INLINE Bools operator<(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Bools, a.part[g] < b.part[g]); }
ORBITALS_INLINE Bools operator<=(const Lanes& a, const Lanes& b) { ORBITALS_LANEWISE(Bools, a.part[g] <= b.part[g]); }
ORBITALS_INLINE Bools operator==(const Ints& a, std::int64_t b) { ORBITALS_LANEWISE(Bools, a.part[g] == b); }
ORBITALS_INLINE Bools operator~(const Bools& a) { ORBITALS_LANEWISE(Bools, ~a.part[g]); }
ORBITALS_INLINE Bools operator&(const Bools& a, const Bools& b) { ORBITALS_LANEWISE(Bools, a.part[g] & b.part[g]); }
ORBITALS_INLINE Bools operator|(const Bools& a, const Bools& b) { ORBITALS_LANEWISE(Bools, a.part[g] | b.part[g]); }
ORBITALS_INLINE Lanes select(const Bools& mask, const Lanes& a, const Lanes& b) {
  ORBITALS_LANEWISE(Lanes, mask.part[g] ? a.part[g] : b.part[g]);
}
ORBITALS_INLINE Ints select(const Bools& mask, const Ints& a, const Ints& b) {
  ORBITALS_LANEWISE(Ints, mask.part[g] ? a.part[g] : b.part[g]);
}
ORBITALS_INLINE Ints operator+(const Ints& a, std::int64_t b) { ORBITALS_LANEWISE(Ints, a.part[g] + b); }
ORBITALS_INLINE Ints operator+(const Ints& a, const Ints& b) { ORBITALS_LANEWISE(Ints, a.part[g] + b.part[g]); }
ORBITALS_INLINE Ints operator<<(const Ints& a, int b) { ORBITALS_LANEWISE(Ints, a.part[g] << b); }

ORBITALS_INLINE Bools splatBools(bool value) {
  Bools lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value ? -1 : 0;
  return lanes;
}
ORBITALS_INLINE bool anyLane(const Bools& mask) {
  NativeMask any = mask.part[0];
  for (int g = 1; g < kGroups; ++g) any |= mask.part[g];
  for (int k = 1; k < kNativeLanes; ++k) any[0] |= any[k];
  return any[0] != 0;
}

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

// The square root of each lane, correctly rounded (the instruction itself:
// the build has no errno from maths functions).
ORBITALS_INLINE Lanes sqrtLanes(const Lanes& a) {
  Lanes result;
  for (int g = 0; g < kGroups; ++g)
    for (int k = 0; k < kNativeLanes; ++k) result.part[g][k] = __builtin_sqrt(a.part[g][k]);
  return result;
}

// a * b + c and c - a * b for factors a and b that are floats: their product
// is exact in double, so the product and the sum rounded one after the other
// equal what x86's fused multiply-add gives.
ORBITALS_INLINE Lanes productPlus(const Lanes& a, const Lanes& b, const Lanes& c) { return a * b + c; }
ORBITALS_INLINE Lanes minusProduct(const Lanes& c, const Lanes& a, const Lanes& b) { return c - a * b; }

// The lanes rounded to float, to nearest with ties to even, as a store does
// (exactly the lanes where they hold floats), also below float's normal
// range; and back.
ORBITALS_INLINE Floats narrowed(const Lanes& a) {
  ORBITALS_LANEWISE(Floats, __builtin_convertvector(a.part[g], NativeFloats));
}
ORBITALS_INLINE Lanes widened(const Floats& a) {
  ORBITALS_LANEWISE(Lanes, __builtin_convertvector(a.part[g], NativeLanes));
}
ORBITALS_INLINE Lanes throughFloat(const Lanes& a) { return widened(narrowed(a)); }
ORBITALS_INLINE Floats splatFloats(float value) {
  Floats lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value;
  return lanes;
}
// A step that is one subtraction or multiplication of two floats is done on
// floats: it rounds once to float, as the double operation rounded to float does.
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
