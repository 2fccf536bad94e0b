// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/palette.h"
#include "renderer/frame_renderer.h"
#include "tools/lib/frame_sequence.h"

namespace orbitals {

// Shown on a 4:3 screen, as the demo is, a 320 x 200 pixel is 5 wide for 6 high.
inline constexpr int kPixelAspectWidth = 5;
inline constexpr int kPixelAspectHeight = 6;

// A 320 x 200 picture of palette indices with its palette (at most 256 colours).
struct IndexedImage {
  std::vector<PaletteEntry> palette;
  FramePixels pixels{};
};

// The colour ramp in 8-bit components, index for index.
std::array<PaletteEntry, kPaletteSize> rampColours();

// The frame as it is: its own indices, the ramp as the palette.
IndexedImage frameImage(const FramePixels& pixels);

// The ramp with each of its colours once, and for each ramp index the index of
// its colour there. The ramp holds every colour twice or more.
struct DistinctColours {
  std::vector<PaletteEntry> colours;
  std::array<std::uint8_t, kPaletteSize> indexOf{};
};
DistinctColours distinctRampColours();

// The same picture with each colour once in the palette: fewer, smaller indices
// that repeat more, which a GIF stores in much less room.
IndexedImage distinctColourImage(const FramePixels& pixels);

// What a traced pixel looks like in a marked picture: its colour mixed half
// and half with orange, which no ramp colour (blue-grey, red only with full
// blue) comes near.
PaletteEntry tracedTint(PaletteEntry colour);

// The frame with every block that was traced pixel by pixel tinted: the
// distinct colours of the ramp and their tints fit one 256-entry palette, and
// the indices are remapped to that palette.
IndexedImage markedFrameImage(const FramePixels& pixels, const CoarseGrid& grid);

}  // namespace orbitals
