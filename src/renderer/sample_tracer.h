// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "renderer/scene.h"

namespace orbitals {

// Follows the ray through screen-plane point (px, py) over up to three sphere
// hits and returns its palette index 0..255. When signatureCell is given, the
// digest of what the ray met is recorded into it.
std::int16_t traceSample(const Scene& scene, float px, float py, std::int16_t* signatureCell);

}  // namespace orbitals
