// SPDX-License-Identifier: MIT
#include "machine/presented_picture.h"

#include <algorithm>
#include <cstddef>

std::array<std::uint32_t, kPaletteSize> argbPalette(const Palette& palette) {
  std::array<std::uint32_t, kPaletteSize> colours{};
  for (int index = 0; index < kPaletteSize; ++index) colours[index] = argbOf(palette.get(index));
  return colours;
}

void pictureToArgb(const FrameBuffer& pixels, const Palette& palette, std::uint32_t* out, int rowStride) {
  const std::array<std::uint32_t, kPaletteSize> colours = argbPalette(palette);
  for (int y = 0; y < kScreenHeight; ++y) {
    std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * rowStride;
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
  if (areaWidth * unitWidth * 3 > areaHeight * unitHeight * 4) {
    width = static_cast<int>(std::min<long long>(areaWidth, scaledRounded(areaHeight, unitHeight * 4, unitWidth * 3)));
  } else {
    height = static_cast<int>(std::min<long long>(areaHeight, scaledRounded(areaWidth, unitWidth * 3, unitHeight * 4)));
  }
  return {(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}
