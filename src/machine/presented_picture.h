// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>

#include "machine/frame_buffer.h"
#include "machine/palette.h"

namespace orbitals {

// What the presenters share: the picture in 8-bit colour and its 4:3 place on
// a screen of any shape.

// 0xFFRRGGBB, each 6-bit component widened to 8 bits.
inline std::uint32_t argbOf(PaletteEntry entry) {
  return 0xFF000000u | std::uint32_t{componentTo8Bit(entry.r)} << 16 | std::uint32_t{componentTo8Bit(entry.g)} << 8 |
         componentTo8Bit(entry.b);
}

// The palette as it is at this moment, one 0xFFRRGGBB word per index.
std::array<std::uint32_t, kPaletteSize> argbPalette(const Palette& palette);

// The 320 x 200 picture as 0xFFRRGGBB words, row y starting at out + y * rowStride.
// Every pixel is coloured through the same copy of the palette, so a palette
// change shows on all pixels of one picture or on none.
void pictureToArgb(const FrameBuffer& pixels, const Palette& palette, std::uint32_t* out, int rowStride);

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest rectangle of a 4:3 shape, as a VGA monitor shows the 320 x 200
// picture, centred in an area of areaWidth x areaHeight units that are each
// unitWidth : unitHeight in shape (square pixels, or terminal cells).
PictureRect fitFourByThree(int areaWidth, int areaHeight, long long unitWidth = 1, long long unitHeight = 1);

// The thickness of a window's frame, which the window manager draws around it.
struct WindowFrame {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Where a window of the picture opens on a desktop, its inside (the frame around it): the
// largest 4:3 size up to largestWidth x largestHeight whose window, frame and all, fits the
// usable area (the screen less the desktop's panels: its work area), and never more than
// the screen; centred in that area.
PictureRect windowPlace(const PictureRect& usableArea, const PictureRect& screen, int largestWidth, int largestHeight,
                        const WindowFrame& frame = {});

}  // namespace orbitals
