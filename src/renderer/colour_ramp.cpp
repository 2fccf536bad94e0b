// SPDX-License-Identifier: MIT
#include "renderer/colour_ramp.h"

#include <cmath>

namespace orbitals {

namespace {
// Quotients here run from 0 to 63.5, so the cast cannot overflow.
std::uint8_t floorOf(float quotient) { return static_cast<std::uint8_t>(std::floor(quotient)); }
}  // namespace

std::array<PaletteEntry, kPaletteSize> buildColourRamp() {
  std::array<PaletteEntry, kPaletteSize> ramp{};
  for (int n = 0; n < 128; ++n) {
    float k = static_cast<float>(n);
    ramp[n] = {0, floorOf(k / 4.0f), floorOf(k / 2.0f)};
  }
  for (int n = 128; n < 256; ++n) {
    float k = static_cast<float>(n - 128);
    // The halves meet without a jump: entries 127 and 128 are both {0, 31, 63}. Entry 255 is {63,
    // 62, 63}.
    ramp[n] = {floorOf(k / 2.0f), floorOf(k / 4.0f + 31.0f), 63};
  }
  return ramp;
}

}  // namespace orbitals
