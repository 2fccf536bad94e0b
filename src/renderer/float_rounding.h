// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace orbitals {

// The rounding steps of the lane kernel, which carries each quantity in a
// double that holds a float's value. Each helper works on a double or on a
// vector of doubles alike, and equals the plain computation (long double,
// then float) on the domain it names.

// x rounded to float's 24-bit significand, to nearest with ties to even, as a
// double, in three plain operations where the conversion to float and back
// costs two slower ones. x (2^29 - 1) = 2^29 x - x, rounded to double's units
// there, 2^29 times x's own, is 2^29 x minus x rounded to 24 bits (on a tie
// x's last bit is 0, so the even neighbour of the sum is x's even neighbour);
// taking it from 2^29 x, exact, leaves that rounding of x, exactly. Where x's
// significand is below 1 + 2^-29 the sum falls into the binade below, where
// the units are half as large and x's 24-bit rounding its power of two, which
// the steps give as well. The two products are independent of each other, so
// the chain is one product and one difference. Equal to double(float(x))
// wherever the smallest normal float <= |x| <= FLT_MAX or x is 0 (a zero may
// lose its sign, which no later comparison or product can see).
template <typename Doubles>
[[gnu::always_inline]] inline Doubles roundedToFloat(Doubles x) {
  const Doubles shifted = x * (0x1p29 - 1);  // 2^29 x - x, rounded
  return x * 0x1p29 - shifted;
}

// x rounded to an integer, to nearest with ties to even (adding 2^52 leaves
// no bit below the units), for 0 <= x <= 2^51.
template <typename Doubles>
[[gnu::always_inline]] inline Doubles roundedToInteger(Doubles x) {
  return (x + 0x1p52) - 0x1p52;
}

// The least double x with bound <= float(x), for a finite bound above
// -FLT_MAX: a comparison with a stored value can then read the value before
// its rounding. float(x) rounds to nearest, ties to even, so x reaches bound
// from the midpoint between bound and the float below it, that midpoint
// included when the tie goes to bound (its significand is even).
inline double leastDoubleStoredAtLeast(float bound) {
  const double below = std::nextafter(bound, -HUGE_VALF);
  const double midpoint = (below + bound) / 2;  // exact in double
  std::uint32_t bits;
  std::memcpy(&bits, &bound, sizeof bits);
  return (bits & 1) == 0 ? midpoint : std::nextafter(midpoint, HUGE_VAL);
}

}  // namespace orbitals
