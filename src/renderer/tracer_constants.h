// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// The sample tracer's constants, shared by traceSample and the lane kernel.

// tMin's start value, meaning nothing hit, and the bound a hit distance must stay below.
inline constexpr float kNothingHit = 327680.0f;
// Most bounces per sample: the first hit and two reflections.
inline constexpr std::int16_t kMaxBounces = 3;
// The result for a ray whose first search hits nothing: the background's palette index.
inline constexpr float kBackground = 50.0f;
// The scale from brightness 0..1 to a palette index.
inline constexpr float kBrightnessScale = 255.0f;
// A signature's start value when recording.
inline constexpr std::int16_t kSignatureStart = 4;

}  // namespace orbitals
