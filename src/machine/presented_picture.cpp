// SPDX-License-Identifier: MIT
#include "machine/presented_picture.h"

#include <algorithm>
#include <cstddef>

namespace orbitals {

std::array<std::uint32_t, kPaletteSize> argbPalette(const Palette& palette) {
  std::array<std::uint32_t, kPaletteSize> colours{};
  for (int index = 0; index < kPaletteSize; ++index) colours[index] = argbOf(palette.get(index));
  return colours;
}

// The palette is converted before the first pixel, but the pixels are loaded one by one, so a
// program drawing meanwhile can show partly in the picture. rowStride counts 32-bit words, not
// bytes.
void pictureToArgb(const FrameBuffer& pixels, const Palette& palette, std::uint32_t* out, int rowStride) {
  const std::array<std::uint32_t, kPaletteSize> colours = argbPalette(palette);
  for (int y = 0; y < kScreenHeight; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * rowStride;
    // The index is a byte, so it cannot fall outside the 256 colours.
    for (int x = 0; x < kScreenWidth; ++x) row[x] = colours[pixels.load(y * kScreenWidth + x)];
  }
}

namespace {

// a * b / c rounded to nearest, for non-negative values.
long long scaledRounded(long long a, long long b, long long c) { return (2 * a * b + c) / (2 * c); }

}  // namespace

PictureRect fitFourByThree(int areaWidth, int areaHeight, long long unitWidth, long long unitHeight) {
  // The picture is 4 wide for 3 high in real length: width * unitWidth * 3 == height * unitHeight * 4.
  int width = areaWidth;
  int height = areaHeight;
  // An area wider than 4:3 keeps its full height and gets a narrower picture; otherwise the width
  // is kept. For 1920 x 1080 square pixels 5760 > 4320, so the width becomes 1440 and x 240.
  if (areaWidth * unitWidth * 3 > areaHeight * unitHeight * 4) {
    width = static_cast<int>(std::min<long long>(areaWidth, scaledRounded(areaHeight, unitHeight * 4, unitWidth * 3)));
  } else {
    height = static_cast<int>(std::min<long long>(areaHeight, scaledRounded(areaWidth, unitWidth * 3, unitHeight * 4)));
  }
  // An odd remainder leaves the extra unit at the right or bottom.
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

PictureRect windowPlace(const PictureRect& usableArea, const PictureRect& screen, int largestWidth, int largestHeight,
                        const WindowFrame& frame) {
  // The usable area as far as it lies on the screen; all the screen when it does not.
  const int left = std::max(usableArea.x, screen.x);
  const int top = std::max(usableArea.y, screen.y);
  const int right = std::min(usableArea.x + usableArea.width, screen.x + screen.width);
  const int bottom = std::min(usableArea.y + usableArea.height, screen.y + screen.height);
  const PictureRect area = left < right && top < bottom ? PictureRect{left, top, right - left, bottom - top} : screen;
  // At least 1, so a frame thicker than the area leaves no zero or negative size to fit.
  const int roomWidth = std::max(area.width - frame.left - frame.right, 1);
  const int roomHeight = std::max(area.height - frame.top - frame.bottom, 1);
  const PictureRect fit = fitFourByThree(std::min(roomWidth, largestWidth), std::min(roomHeight, largestHeight));
  // Only the size of `fit` is used, because its x and y centre it within the capped size, not
  // within the room. A 1280 x 960 fit in a 1920 x 1010 room is moved by 320 and 25.
  return {area.x + frame.left + (roomWidth - fit.width) / 2, area.y + frame.top + (roomHeight - fit.height) / 2,
          std::max(fit.width, 1), std::max(fit.height, 1)};
}

}  // namespace orbitals
