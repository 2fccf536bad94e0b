// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// The program's icon for its window (e.g. SDL_CreateRGBSurfaceWithFormatFrom with
// SDL_PIXELFORMAT_RGBA32, then SDL_SetWindowIcon): rows from the top, four bytes
// a pixel (red, green, blue, alpha). Generated at build time from a frame of the
// animation, like the installed icons (library orbitals_window_icon).
inline constexpr int kWindowIconSize = 64;
extern const std::uint8_t kWindowIconRgba[kWindowIconSize * kWindowIconSize * 4];

}  // namespace orbitals
