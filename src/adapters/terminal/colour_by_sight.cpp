// SPDX-License-Identifier: MIT
#include "adapters/terminal/colour_by_sight.h"

#include <cmath>

namespace orbitals {

// Converts sRGB colours to DIN99d coordinates and compares them there. The components are made
// linear, turned into X, Y, Z and then into lightness and two colour axes; the packed overload
// only splits its bytes and calls this one.
Din99d din99dOf(const std::array<double, 3>& srgb) {
  auto linear = [](double component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(srgb[0]);
  const double g = linear(srgb[1]);
  const double b = linear(srgb[2]);
  const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
  const double x = 1.12 * (0.4124 * r + 0.3576 * g + 0.1805 * b) - 0.12 * z;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // CIELAB of the adjusted X, Y, Z (D65 white), then DIN99d's own lightness, chroma and hue.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double lightness = 116.0 * f(y) - 16.0;
  const double a = 500.0 * (f(x / 0.95047) - f(y));
  const double bLab = 200.0 * (f(y) - f(z / 1.08883));
  // 50 degrees in radians, acos(-1) being pi; the hue below is turned by the same angle.
  const double turn = 50.0 * std::acos(-1.0) / 180.0;
  const double e = a * std::cos(turn) + bLab * std::sin(turn);
  const double fAxis = 1.14 * (bLab * std::cos(turn) - a * std::sin(turn));
  const double chroma = 22.5 * std::log1p(0.06 * std::hypot(e, fAxis));
  const double hue = std::atan2(fAxis, e) + turn;
  return {325.22 * std::log1p(0.0036 * lightness), chroma * std::cos(hue), chroma * std::sin(hue)};
}

Din99d din99dOf(std::int32_t rgb) {
  // 0xFF8000 becomes 255, 128, 0.
  return din99dOf(
      {static_cast<double>(rgb >> 16 & 0xFF), static_cast<double>(rgb >> 8 & 0xFF), static_cast<double>(rgb & 0xFF)});
}

// Leaving out the square root keeps the order of distances, but results compare only with other
// squares: a distance of 3 gives 9.
double squaredDistance(const Din99d& a, const Din99d& b) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}

}  // namespace orbitals
