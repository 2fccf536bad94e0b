// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// The most threads orbitals-capture and orbitals-bench render whole frames on. Each thread
// has a scene, a grid and a frame buffer of its own; far beyond the machine's cores, more
// only cost memory and time.
inline constexpr int kMostRenderThreads = 64;

}  // namespace orbitals
