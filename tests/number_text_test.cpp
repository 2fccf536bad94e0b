// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "machine/number_text.h"

namespace orbitals {

namespace {

// Checks the decimal text of single-precision numbers: a sign or blank, at most seven significant
// digits, and an exponent where plain notation would need more than seven places. Tables pair a
// value with its exact text and go through expectPrinted, which holds printedNumberText to the
// full text and formatSingle to the same without its last character. A sweep over evenly spaced
// bit patterns then tests formatSingle against the rules of the notation alone, and another test
// watches the floating-point exception flags.
struct NumberCase {
  float value;
  const char* printed;  // number text and its trailing blank
};

void expectPrinted(const NumberCase& c) {
  const std::string printed = c.printed;
  // The bits identify the value in a failure message where decimal output could not, such as
  // between two NaNs.
  SCOPED_TRACE(testing::Message() << "bits " << std::hex << std::bit_cast<std::uint32_t>(c.value));
  EXPECT_EQ(printedNumberText(c.value), printed);
  EXPECT_EQ(formatSingle(c.value), printed.substr(0, printed.size() - 1));
}

TEST(NumberText, WorkedExamples) {
  // A tie in the eighth digit goes away from zero, not to the even digit: 12345665 gives
  // 1.234567E+07, and 2^-11 = 4.8828125E-04 gives 4.882813E-04. Seven places still print plainly,
  // so .0000001 has no exponent, but 0.00000015 would need eight.
  const NumberCase cases[] = {
      {static_cast<float>(200.0 / 10.98633), " 18.20444 "},
      {static_cast<float>(200.0 / 7.0), " 28.57143 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {0.5f, " .5 "},
      {-12.5f, "-12.5 "},
      {0.01f, " .01 "},
      {std::nextafter(0.1f, 0.0f), " 9.999999E-02 "},
      {0.0123456f, " .0123456 "},
      {1234567.5f, " 1234568 "},
      {12345665.0f, " 1.234567E+07 "},
      {9999999.0f, " 9999999 "},
      {1000000.0f, " 1000000 "},
      {10000000.0f, " 1E+07 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0x1p-11f, " 4.882813E-04 "},
      {-0.002315083f, "-2.315083E-03 "},
      {FLT_MAX, " 3.402823E+38 "},
      {FLT_MIN, " 1.175494E-38 "},
  };
  for (const NumberCase& c : cases) {
    expectPrinted(c);
  }
}

TEST(NumberText, EdgeCases) {
  // FLT_MIN and the largest subnormal, 0x007fffff, differ only past the seventh digit, so both
  // print as 1.175494E-38.
  const NumberCase cases[] = {
      // Non-finite values: "1#INF", "1#IND" or "1#NAN" with the point after the first character.
      {INFINITY, " 1.#INF "},
      {-INFINITY, "-1.#INF "},
      {std::bit_cast<float>(0xffc00000u), "-1.#IND "},  // the indefinite value
      {std::bit_cast<float>(0x7fc00000u), " 1.#NAN "},  // indefinite bits but sign clear
      {std::bit_cast<float>(0xffc00001u), "-1.#NAN "},
      {std::bit_cast<float>(0x7f800001u), " 1.#NAN "},  // signalling
      {std::bit_cast<float>(0xffffffffu), "-1.#NAN "},
      // Subnormals.
      {std::bit_cast<float>(0x00000001u), " 1.401298E-45 "},
      {std::bit_cast<float>(0x80000001u), "-1.401298E-45 "},
      {std::bit_cast<float>(0x007fffffu), " 1.175494E-38 "},
      // One place more than seven in front of or after the point switches to the exponent form.
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},
      {12345678.0f, " 1.234568E+07 "},
      {-9999999.0f, "-9999999 "},
      {std::nextafter(1.0f, 0.0f), " .9999999 "},  // 0.99999994: eighth digit 4 stays down
      {1.0f, " 1 "},
      {-1.0f, "-1 "},
      {100.0f, " 100 "},
      {0.25f, " .25 "},
      {-0.0625f, "-.0625 "},
      {0.005f, " .005 "},
      {1e30f, " 1E+30 "},
      {-1e-30f, "-1E-30 "},
  };
  for (const NumberCase& c : cases) {
    expectPrinted(c);
  }
}

// The program formats on the thread that traps invalid operations, division by
// zero and overflow: no input may raise one, not even a signalling NaN.
TEST(NumberText, RaisesNoTrappedFloatingPointException) {
  const std::uint32_t patterns[] = {0x00000001, 0x007fffff, 0x3f800000, 0x7f7fffff, 0x7f800000,
                                    0x7f800001, 0x7fc00000, 0xff800000, 0xffc00000, 0xffffffff};
  for (std::uint32_t bits : patterns) {
    // The flags are sticky, so they are cleared for every pattern, or one exception would be
    // blamed on all later ones. Inexact and underflow results are allowed.
    std::feclearexcept(FE_ALL_EXCEPT);
    formatSingle(std::bit_cast<float>(bits));
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << std::hex << bits;
  }
}

TEST(NumberText, LengthHandedToEnsureRoomCountsSignAndTrailingBlank) {
  // Sign 1, digits and point 8, blank 1. The next adds the four characters of E-03 and so has 14.
  EXPECT_EQ(printedNumberText(static_cast<float>(200.0 / 10.98633)).size(), 10u);
  EXPECT_EQ(printedNumberText(-0.002315083f).size(), 14u);
}

// Checks what every number text must satisfy, on one bit pattern in every 65537.
void expectWellFormed(std::uint32_t bits, const std::string& text) {
  SCOPED_TRACE(testing::Message() << "bits " << std::hex << bits << " text \"" << text << "\"");
  const float value = std::bit_cast<float>(bits);
  ASSERT_GE(text.size(), 2u);
  // The longest form is a sign, seven digits with a point and a four-character exponent: 1 + 8 +
  // 4.
  ASSERT_LE(text.size(), 13u);
  // Negative zero prints without its minus, whereas a NaN with the sign bit set keeps it.
  const bool negative = (bits >> 31) != 0 && (bits & 0x7fffffff) != 0;
  EXPECT_EQ(text[0], negative ? '-' : ' ');
  if (!std::isfinite(value)) {
    EXPECT_EQ(text.substr(1, 3), "1.#");
    return;
  }
  if (value == 0.0f) {
    EXPECT_EQ(text, " 0");
    return;
  }
  const std::size_t e = text.find('E');
  // From behind the sign up to the E: in " 1.5E-07" the E is at index 4, which leaves the three
  // characters "1.5".
  const std::string mantissa = text.substr(1, e == std::string::npos ? std::string::npos : e - 1);
  const std::size_t point = mantissa.find('.');
  int significant = 0;
  for (char c : mantissa) {
    // Zeros count only after a first other digit, so .0123456 has six significant digits and
    // 1000000 has seven.
    if (c != '.' && (significant > 0 || c != '0')) ++significant;
  }
  EXPECT_LE(significant, 7);
  EXPECT_NE(mantissa[0], '0');
  if (point != std::string::npos) {
    EXPECT_NE(mantissa.back(), '0');
    EXPECT_NE(mantissa.back(), '.');
  }
  if (e == std::string::npos) {
    const std::size_t before = point == std::string::npos ? mantissa.size() : point;
    const std::size_t after = point == std::string::npos ? 0 : mantissa.size() - point - 1;
    EXPECT_LE(before, 7u);
    EXPECT_LE(after, 7u);
    return;
  }
  EXPECT_TRUE(mantissa.size() == 1 || point == 1);
  ASSERT_EQ(text.size(), e + 4);
  const char sign = text[e + 1];
  ASSERT_TRUE(sign == '+' || sign == '-');
  ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[e + 2])) &&
              std::isdigit(static_cast<unsigned char>(text[e + 3])));
  const int exponent = (text[e + 2] - '0') * 10 + (text[e + 3] - '0');
  if (sign == '+') {
    // 10000000 is the first power of ten with eight digits, and FLT_MAX has exponent 38.
    EXPECT_GE(exponent, 7);
    EXPECT_LE(exponent, 38);
  } else {
    // Seven places always suffice from .1 upwards, so -01 never appears; the smallest subnormal
    // has exponent -45.
    EXPECT_GE(exponent, 2);
    EXPECT_LE(exponent, 45);
  }
}

TEST(NumberText, SampledBitPatternsAreWellFormed) {
  // A 32-bit counter would wrap round and never end the loop. The steps land exactly on
  // 0xffffffff, since 65535 * 65537 = 2^32 - 1.
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 0x10001) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    expectWellFormed(pattern, formatSingle(std::bit_cast<float>(pattern)));
    // An ASSERT in the helper only leaves the helper, so the sweep itself has to stop at the first
    // bad text.
    if (HasFailure()) return;
  }
}

}  // namespace

}  // namespace orbitals
