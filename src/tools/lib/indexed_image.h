#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/palette.h"
#include "renderer/frame_renderer.h"
#include "tools/lib/frame_sequence.h"

// A 320 x 200 picture of palette indices with its palette (at most 256 colours).
struct IndexedImage {
  std::vector<PaletteEntry> palette;
  FramePixels pixels{};
};

// The colour ramp in 8-bit components, index for index.
std::array<PaletteEntry, kPaletteSize> rampColours();

// The frame as it is: its own indices, the ramp as the palette.
IndexedImage frameImage(const FramePixels& pixels);

// What a traced pixel looks like in a marked picture: its colour mixed half
// and half with orange, which no ramp colour (blue-grey, red only with full
// blue) comes near.
PaletteEntry tracedTint(PaletteEntry colour);

// The frame with every block that was traced pixel by pixel tinted. The ramp
// holds every colour twice or more, so its distinct colours and their tints
// fit one 256-entry palette; the indices are remapped to that palette.
IndexedImage markedFrameImage(const FramePixels& pixels, const CoarseGrid& grid);
