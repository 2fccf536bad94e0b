// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

namespace orbitals {

// A colour in DIN99d, a colour space in which distance follows what the eye tells apart.
using Din99d = std::array<double, 3>;

// The sRGB colour of components 0..255 (fractions allowed, for mixes) in DIN99d.
Din99d din99dOf(const std::array<double, 3>& srgb);
// The same for 0xRRGGBB.
Din99d din99dOf(std::int32_t rgb);

double squaredDistance(const Din99d& a, const Din99d& b);

}  // namespace orbitals
