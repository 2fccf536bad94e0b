// SPDX-License-Identifier: MIT
#include "tools/lib/indexed_image.h"

#include <algorithm>
#include <stdexcept>

#include "renderer/colour_ramp.h"

namespace orbitals {

namespace {

// Turns frames of ramp indices into pictures that carry their own palette. rampColours supplies
// the 8-bit colours: frameImage keeps the indices as they are, while distinctColourImage renumbers
// them through distinctRampColours. markedFrameImage builds on the latter, appending a tinted copy
// of the palette and moving the pixels of non-uniform blocks to it.
constexpr PaletteEntry kTracedHighlight{255, 96, 0};

// The sum is computed as int, so it cannot overflow a byte; an odd sum rounds down, as (63 + 96) /
// 2 = 79.
std::uint8_t halfway(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b) / 2); }

}  // namespace

std::array<PaletteEntry, kPaletteSize> rampColours() {
  std::array<PaletteEntry, kPaletteSize> colours;
  const std::array<PaletteEntry, kPaletteSize> ramp = buildColourRamp();
  for (int index = 0; index < kPaletteSize; ++index)
    colours[index] = {componentTo8Bit(ramp[index].r), componentTo8Bit(ramp[index].g), componentTo8Bit(ramp[index].b)};
  return colours;
}

IndexedImage frameImage(const FramePixels& pixels) {
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  return IndexedImage{std::vector<PaletteEntry>(ramp.begin(), ramp.end()), pixels};
}

DistinctColours distinctRampColours() {
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  DistinctColours distinct;
  for (int index = 0; index < kPaletteSize; ++index) {
    auto found = std::find(distinct.colours.begin(), distinct.colours.end(), ramp[index]);
    // Must come before push_back, which may invalidate `found`. For a new colour the difference is
    // the old size, the very place it then gets: colours A, B, A give 0, 1, 0.
    distinct.indexOf[index] = static_cast<std::uint8_t>(found - distinct.colours.begin());
    if (found == distinct.colours.end()) distinct.colours.push_back(ramp[index]);
  }
  return distinct;
}

IndexedImage distinctColourImage(const FramePixels& pixels) {
  DistinctColours distinct = distinctRampColours();
  IndexedImage image{std::move(distinct.colours), {}};
  for (int offset = 0; offset < kFrameBufferSize; ++offset) image.pixels[offset] = distinct.indexOf[pixels[offset]];
  return image;
}

PaletteEntry tracedTint(PaletteEntry colour) {
  return {halfway(colour.r, kTracedHighlight.r), halfway(colour.g, kTracedHighlight.g),
          halfway(colour.b, kTracedHighlight.b)};
}

IndexedImage markedFrameImage(const FramePixels& pixels, const CoarseGrid& grid) {
  IndexedImage image = distinctColourImage(pixels);
  const std::size_t tintBase = image.palette.size();
  // Keeps every shifted index within a byte.
  if (2 * tintBase > kPaletteSize) throw std::logic_error("the colour ramp has too many colours to mark blocks");
  // The tint of colour i lands at i + tintBase: with 50 colours, that of 7 is 57.
  for (std::size_t index = 0; index < tintBase; ++index) image.palette.push_back(tracedTint(image.palette[index]));
  for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row) {
    for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column) {
      if (isUniformBlock(grid, row, column)) continue;
      for (int j = 0; j < 4; ++j) {
        for (int m = 0; m < 4; ++m) {
          // Blocks are 4 x 4 pixels and do not overlap, so no pixel is shifted twice. Row 10,
          // column 20, j = 1, m = 2 is the pixel at x = 82, y = 41.
          std::uint8_t& pixel = image.pixels[(4 * row + j) * kScreenWidth + 4 * column + m];
          pixel = static_cast<std::uint8_t>(pixel + tintBase);
        }
      }
    }
  }
  return image;
}

}  // namespace orbitals
