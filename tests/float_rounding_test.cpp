// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "renderer/float_rounding.h"

namespace orbitals {

namespace {

// The plain computation the helpers stand for: long double, then float.
double plainStore(long double value) { return static_cast<float>(value); }

float floatFromBits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Doubles around floats of every normal magnitude and both signs: the floats
// themselves, the midpoints between neighbours (ties, with even and odd
// significands below them), the doubles next to those midpoints, random
// doubles in between, the largest floats and the smallest normal ones.
std::vector<double> roundingInputs() {
  std::mt19937_64 random(2024);
  std::vector<double> inputs{FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, 1.0, 0.5, 255.0, 327680.0};
  auto addAround = [&](float value) {
    const double next = std::nextafter(value, HUGE_VALF);
    const double midpoint = (value + next) / 2;
    for (double x : {static_cast<double>(value), midpoint, std::nextafter(midpoint, 0.0),
                     std::nextafter(midpoint, HUGE_VAL), value + (next - value) * 0.3})
      if (std::fabs(x) >= FLT_MIN && std::fabs(x) <= FLT_MAX) inputs.push_back(x);
  };
  for (int k = 0; k < 20000; ++k) {
    // Any finite normal float: exponent bits 1..254.
    const auto bits = static_cast<std::uint32_t>(random());
    const std::uint32_t exponent = 1 + (bits >> 23) % 254;
    addAround(floatFromBits((bits & 0x807fffffu) | exponent << 23));
  }
  for (float edge : {FLT_MIN, -FLT_MIN, std::nextafter(FLT_MAX, 0.0f), -std::nextafter(FLT_MAX, 0.0f), 1.0f, -1.0f,
                     127.5f, -3025.0f, -250000.0f})
    addAround(edge);
  return inputs;
}

TEST(FloatRounding, RoundedToFloatEqualsTheStoreOnItsDomain) {
  for (double x : roundingInputs()) ASSERT_EQ(roundedToFloat(x), plainStore(x)) << std::hexfloat << x;
  // A zero keeps its value; only its sign may go.
  EXPECT_EQ(roundedToFloat(0.0), 0.0);
  EXPECT_EQ(roundedToFloat(-0.0), 0.0);
}

double doubleFromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Every float significand, each with the low 29 bits of a double that decide
// its rounding: none, the last, just below, at and just above the midpoint,
// all; in a binade of the scene's scale, at both ends of float's normal range
// and with both signs.
TEST(FloatRounding, RoundedToFloatEqualsTheStoreForEverySignificand) {
  const std::uint64_t half = std::uint64_t{1} << 28;
  const std::uint64_t lowBits[] = {0, 1, half - 1, half, half + 1, 2 * half - 1};
  for (std::uint64_t exponent : {1023 + 7, 1023 - 126, 1023 + 127})
    for (std::uint64_t sign : {0, 1})
      for (std::uint64_t significand = 0; significand < (std::uint64_t{1} << 23); ++significand)
        for (std::uint64_t low : lowBits) {
          const double x = doubleFromBits(sign << 63 | exponent << 52 | significand << 29 | low);
          if (std::fabs(x) > FLT_MAX) continue;
          ASSERT_EQ(roundedToFloat(x), plainStore(x)) << std::hexfloat << x;
        }
}

// The doubles nearest a power of two, from above and below, whose rounding
// carries into or comes out of the next binade: in every low-bit pattern of
// their last 24 bits.
TEST(FloatRounding, RoundedToFloatEqualsTheStoreAtTheEndsOfABinade) {
  const std::uint64_t one = std::uint64_t{1023} << 52;
  const std::uint64_t lastSignificand = (std::uint64_t{1} << 52) - 1;
  for (std::uint64_t k = 0; k < (std::uint64_t{1} << 24); ++k)
    for (const double x : {doubleFromBits(one | k), doubleFromBits(one | (lastSignificand - k))}) {
      ASSERT_EQ(roundedToFloat(x), plainStore(x)) << std::hexfloat << x;
      ASSERT_EQ(roundedToFloat(-x), plainStore(-x)) << std::hexfloat << -x;
    }
}

TEST(FloatRounding, RoundedToFloatDiffersFromTheStoreBelowTheNormalRange) {
  // Below float's normal range the store keeps fewer bits than 24, so there
  // the helper differs: the tracer uses it only for values that cannot get
  // there, and the conversion for the one that can.
  const double subnormal = 0x1.234567p-140;
  EXPECT_NE(roundedToFloat(subnormal), plainStore(subnormal));
  EXPECT_EQ(roundedToFloat(static_cast<double>(FLT_MIN)), FLT_MIN);
}

TEST(FloatRounding, RoundedToFloatWorksLaneByLane) {
  typedef double TwoDoubles __attribute__((vector_size(16)));  // the SSE2 lanes
  const std::vector<double> inputs = roundingInputs();
  for (std::size_t k = 0; k + 2 <= inputs.size(); k += 2) {
    const TwoDoubles rounded = roundedToFloat(TwoDoubles{inputs[k], inputs[k + 1]});
    for (int lane = 0; lane < 2; ++lane) ASSERT_EQ(rounded[lane], plainStore(inputs[k + lane])) << k + lane;
  }
}

TEST(FloatRounding, RoundedToIntegerRoundsHalfToEven) {
  struct Case {
    double value;
    double expected;
  };
  const Case cases[] = {{0.0, 0.0},
                        {0.5, 0.0},
                        {1.5, 2.0},
                        {127.5, 128.0},
                        {128.5, 128.0},
                        {254.5, 254.0},
                        {255.0, 255.0},
                        {0x1p-1074, 0.0},
                        {0.49999999999999994, 0.0},
                        {0x1p51, 0x1p51},
                        {0x1p51 - 0.5, 0x1p51}};
  for (const Case& c : cases) EXPECT_EQ(roundedToInteger(c.value), c.expected) << c.value;
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> palette(0.0, 255.0);
  for (int k = 0; k < 100000; ++k) {
    const double value = static_cast<float>(palette(random));  // the tracer rounds a stored float
    ASSERT_EQ(roundedToInteger(value), std::nearbyint(value)) << value;
  }
}

TEST(FloatRounding, LeastDoubleStoredAtLeastIsTheComparisonsBoundary) {
  std::vector<float> bounds{-3025.0f,
                            -250000.0f,
                            0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0x1p-149f,
                            -0x1p-149f,
                            FLT_MIN,
                            -FLT_MIN,
                            0x1p100f,
                            -0x1p100f,
                            std::nextafter(-3025.0f, 0.0f),
                            FLT_MAX};
  std::mt19937 random(99);
  for (int k = 0; k < 20000; ++k) {
    const auto bits = static_cast<std::uint32_t>(random());
    const float bound = floatFromBits(bits);
    if (std::isfinite(bound) && bound > -FLT_MAX) bounds.push_back(bound);
  }
  for (float bound : bounds) {
    const double least = leastDoubleStoredAtLeast(bound);
    ASSERT_LE(bound, static_cast<float>(least)) << std::hexfloat << bound;
    ASSERT_GT(bound, static_cast<float>(std::nextafter(least, -HUGE_VAL))) << std::hexfloat << bound;
  }
}

// The exact reformulation the lanes use where the machine has fused
// multiply-adds: for float factors the product is exact in double, so one
// rounding of a * b + c equals the product and the sum rounded one after the
// other, and stored it equals the long-double computation stored.
TEST(FloatRounding, FusedMultiplyAddOfFloatFactorsEqualsTheSeparateSteps) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> scale(-600.0f, 600.0f);
  std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 327680.0f, -250000.0f, 0x1.fffffep127f, 0x1p-126f};
  for (int k = 0; k < 3000; ++k) values.push_back(scale(random));
  for (std::size_t k = 0; k + 2 < values.size(); ++k) {
    const double a = values[k], b = values[k + 1], c = values[k + 2];
    ASSERT_EQ(std::fma(a, b, c), a * b + c) << a << " " << b << " " << c;
    ASSERT_EQ(std::fma(-a, b, c), c - a * b) << a << " " << b << " " << c;
    const double sum = a * b + c;
    if (std::fabs(sum) < FLT_MAX && (sum == 0 || std::fabs(sum) >= FLT_MIN)) {
      ASSERT_EQ(roundedToFloat(std::fma(a, b, c)), plainStore(static_cast<long double>(a) * b + c));
    }
  }
}

}  // namespace

}  // namespace orbitals
