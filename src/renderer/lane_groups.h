// SPDX-License-Identifier: MIT
// The part of the lane vocabulary that every processor shares: a group of
// lanes is kGroups native vectors worked on side by side, so that the long
// chains of dependent steps of one vector overlap with the others'; each
// operation here is the native operation on each vector of the group.
// Included by a vocabulary header (lanes_x86.h, lanes_generic.h) once it has
// given, with internal linkage:
//   NativeLanes (doubles), NativeMask (64-bit integers), NativeFloats (one
//   float per double), NativeBools (a truth value per lane), kNativeLanes,
//   kGroups, ORBITALS_INLINE, narrowed/widened of one native vector and
//   splatNativeFloats; and ORBITALS_MASK_REGISTERS as 1 where NativeBools is
//   a mask register rather than a vector of all ones or all zeros per lane.
// The vocabulary then adds what its processor does its own way: anyLane,
// sqrtLanes, productPlus, productMinus and minusProduct, and the comparisons
// and select with mask registers.
#pragma once

#include <cstdint>
#include <cstring>

namespace orbitals {

namespace {

constexpr int kLanes = kNativeLanes * kGroups;

struct Lanes {
  NativeLanes part[kGroups];
};
// Slot numbers and signatures.
struct Ints {
  NativeMask part[kGroups];
};
// A truth value per lane.
struct Bools {
  NativeBools part[kGroups];
};
// The lanes' values as floats, one float per double of each native vector.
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
#if !ORBITALS_MASK_REGISTERS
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

ORBITALS_INLINE Ints splatInts(std::int64_t value) {
  Ints lanes;
  for (auto& part : lanes.part)
    for (int k = 0; k < kNativeLanes; ++k) part[k] = value;
  return lanes;
}

// The lanes rounded to float, to nearest with ties to even, as a store does
// (exactly the lanes where they hold floats), also below float's normal
// range; and back.
ORBITALS_INLINE Floats narrowed(const Lanes& a) { ORBITALS_LANEWISE(Floats, narrowed(a.part[g])); }
ORBITALS_INLINE Lanes widened(const Floats& a) { ORBITALS_LANEWISE(Lanes, widened(a.part[g])); }
ORBITALS_INLINE Lanes throughFloat(const Lanes& a) { return widened(narrowed(a)); }
ORBITALS_INLINE Floats splatFloats(float value) {
  Floats lanes;
  for (auto& part : lanes.part) part = splatNativeFloats(value);
  return lanes;
}
// A step that is one subtraction or multiplication of two floats is done on
// floats: the float operation rounds once to float, which equals the
// operation in double or long double rounded to float, since 53 >= 2 * 24 + 2.
// It takes two operations where the double and its rounding take four.
ORBITALS_INLINE Floats operator-(const Floats& a, const Floats& b) { ORBITALS_LANEWISE(Floats, a.part[g] - b.part[g]); }
ORBITALS_INLINE Floats operator*(const Floats& a, const Floats& b) { ORBITALS_LANEWISE(Floats, a.part[g] * b.part[g]); }

ORBITALS_INLINE double lane(const Lanes& lanes, int k) { return lanes.part[k / kNativeLanes][k % kNativeLanes]; }

// The lanes stored as 16-bit integers: each a whole number in their range,
// or, of integers, its low 16 bits, as a cast to std::int16_t gives.
typedef std::int16_t NativeShorts __attribute__((vector_size(2 * kNativeLanes)));
// Of Lanes or Ints.
template <typename Group>
ORBITALS_INLINE void storeShorts(const Group& lanes, std::int16_t* out) {
  for (int g = 0; g < kGroups; ++g) {
    const NativeShorts shorts = __builtin_convertvector(lanes.part[g], NativeShorts);
    std::memcpy(out + g * kNativeLanes, &shorts, sizeof shorts);
  }
}

ORBITALS_INLINE Lanes load(const float* values) {
  Lanes lanes;
  for (int k = 0; k < kLanes; ++k) lanes.part[k / kNativeLanes][k % kNativeLanes] = values[k];
  return lanes;
}

}  // namespace

}  // namespace orbitals
