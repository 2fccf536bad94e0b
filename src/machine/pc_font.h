// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// The 8 x 8 glyphs of the PC character set (code page 437), one byte per pixel
// row from the top, the most significant bit the leftmost pixel. Generated at
// build time from a console font (tools/make_pc_font.cpp).
extern const std::uint8_t kPcFont8x8[256][8];

}  // namespace orbitals
