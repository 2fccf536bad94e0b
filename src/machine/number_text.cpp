// SPDX-License-Identifier: MIT
#include "machine/number_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

namespace orbitals {

namespace {

constexpr int kConversionDigits = 16;
constexpr int kShownDigits = 7;
// Sign, one digit, point, six digits, "E", exponent sign, two digits.
constexpr int kMaxNumberTextLength = 13;

// The value as sign, digit string and power of ten of the last digit:
// digits[0..count) * 10^exponent is the rounded magnitude.
struct DecimalForm {
  char sign = ' ';
  char digits[kConversionDigits] = {};
  int count = 0;
  int exponent = 0;
};

void removeTrailingZeros(DecimalForm& form) {
  while (form.count > 1 && form.digits[form.count - 1] == '0') {
    --form.count;
    ++form.exponent;
  }
}

void setDigits(DecimalForm& form, const char* text, int count, int exponent) {
  for (int i = 0; i < count; ++i) {
    form.digits[i] = text[i];
  }
  form.count = count;
  form.exponent = exponent;
}

// Non-finite values are classified by their bits: widening a signalling NaN
// would raise the invalid-operation fault that the program traps.
DecimalForm nonFiniteForm(std::uint32_t bits) {
  constexpr std::uint32_t kFractionMask = 0x007fffff;
  constexpr std::uint32_t kIndefinite = 0xffc00000;
  DecimalForm form;
  form.sign = (bits >> 31) != 0 ? '-' : ' ';
  const char* text = (bits & kFractionMask) == 0 ? "1#INF" : bits == kIndefinite ? "1#IND" : "1#NAN";
  setDigits(form, text, 5, -4);
  return form;
}

// The magnitude rounded to 16 significant digits. to_chars rounds the exact
// binary value correctly, ties to even, where half up is the rule; no tie can
// change what is shown: the two results differ only on a tie whose 16th digit
// is even, and then only in that digit, while the seven digits shown depend on
// the first eight alone.
DecimalForm sixteenDigitForm(std::uint32_t bits) {
  DecimalForm form;
  form.sign = (bits >> 31) != 0 ? '-' : ' ';
  const double magnitude = __builtin_bit_cast(float, bits & 0x7fffffff);  // widening is exact
  // "d.ddddddddddddddde-XXX": 1 + 1 + 15 + 5 characters at most.
  char text[24];
#if defined(__cpp_lib_to_chars)
  const char* const end =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, kConversionDigits - 1).ptr;
#else
  // The C++ library has no floating-point to_chars (libc++ before 14, as WebAssembly
  // builds use); the C library's conversion is exact as well and writes the same text.
  const char* const end = text + std::snprintf(text, sizeof text, "%.*e", kConversionDigits - 1, magnitude);
#endif
  form.digits[0] = text[0];
  for (int i = 1; i < kConversionDigits; ++i) {
    form.digits[i] = text[i + 1];
  }
  // The exponent's sign follows the "e"; from_chars takes no "+".
  const char* exponentSign = text + kConversionDigits + 2;
  int firstDigitPower = 0;
  std::from_chars(exponentSign + 1, end, firstDigitPower);
  if (*exponentSign == '-') {
    firstDigitPower = -firstDigitPower;
  }
  form.count = kConversionDigits;
  form.exponent = firstDigitPower - (kConversionDigits - 1);
  removeTrailingZeros(form);
  return form;
}

// Only the eighth digit decides; a carry may run through all seven digits.
void reduceToShownDigits(DecimalForm& form) {
  if (form.count > kShownDigits) {
    const bool roundUp = form.digits[kShownDigits] >= '5';
    form.exponent += form.count - kShownDigits;
    form.count = kShownDigits;
    if (roundUp) {
      int i = kShownDigits - 1;
      while (i >= 0 && form.digits[i] == '9') {
        form.digits[i] = '0';
        --i;
      }
      if (i >= 0) {
        ++form.digits[i];
      } else {
        setDigits(form, "1", 1, form.exponent + kShownDigits);
      }
    }
  }
  removeTrailingZeros(form);
}

DecimalForm decimalForm(float value) {
  const auto bits = __builtin_bit_cast(std::uint32_t, value);
  constexpr std::uint32_t kExponentMask = 0x7f800000;
  if ((bits & kExponentMask) == kExponentMask) {
    return nonFiniteForm(bits);
  }
  DecimalForm form;
  if ((bits & 0x7fffffff) == 0) {
    setDigits(form, "0", 1, 0);
    return form;
  }
  form = sixteenDigitForm(bits);
  reduceToShownDigits(form);
  return form;
}

// Writes the sign and the plain or exponent layout of form; returns the length.
int layOut(const DecimalForm& form, char* out) {
  const int n = form.count;
  const int p = n + form.exponent;  // digits in front of the point in plain notation
  int length = 0;
  out[length++] = form.sign;
  if (form.exponent >= -kShownDigits && p <= kShownDigits) {
    if (p <= 0) {
      out[length++] = '.';
      for (int i = 0; i < -p; ++i) out[length++] = '0';
      for (int i = 0; i < n; ++i) out[length++] = form.digits[i];
    } else if (p < n) {
      for (int i = 0; i < p; ++i) out[length++] = form.digits[i];
      out[length++] = '.';
      for (int i = p; i < n; ++i) out[length++] = form.digits[i];
    } else {
      for (int i = 0; i < n; ++i) out[length++] = form.digits[i];
      for (int i = n; i < p; ++i) out[length++] = '0';
    }
    return length;
  }
  const int x = p - 1;  // power of ten of the first digit
  out[length++] = form.digits[0];
  if (n > 1) {
    out[length++] = '.';
    for (int i = 1; i < n; ++i) out[length++] = form.digits[i];
  }
  out[length++] = 'E';
  out[length++] = x >= 0 ? '+' : '-';
  const int magnitude = x >= 0 ? x : -x;
  out[length++] = static_cast<char>('0' + magnitude / 10);
  out[length++] = static_cast<char>('0' + magnitude % 10);
  return length;
}

}  // namespace

std::string formatSingle(float value) {
  char text[kMaxNumberTextLength];
  const int length = layOut(decimalForm(value), text);
  return std::string(text, static_cast<std::size_t>(length));
}

std::string printedNumberText(float value) {
  char text[kMaxNumberTextLength + 1];
  int length = layOut(decimalForm(value), text);
  text[length++] = ' ';
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace orbitals
