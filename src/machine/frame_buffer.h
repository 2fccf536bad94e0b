// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace orbitals {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBufferSize = kScreenWidth * kScreenHeight;

// A picture outside the display, in FrameBuffer's layout as plain bytes: what
// the headless tools render into.
using FramePixels = std::array<std::uint8_t, kFrameBufferSize>;

// The screen's 64000 palette indices, pixel (x, y) at offset y * 320 + x, kept
// four to a word: pixel 4i + k in bits 8k to 8k + 7 of word i, so that the renderer
// stores a row of a block at once. The program's one thread writes it and the
// presenters read it there, between the program's steps: plain words will do.
struct FrameBuffer {
  std::uint32_t words[kFrameBufferSize / 4] = {};

  void store(int offset, std::uint8_t index) {
    std::uint32_t& word = words[offset / 4];
    const int shift = 8 * (offset % 4);
    word = (word & ~(std::uint32_t{0xff} << shift)) | std::uint32_t{index} << shift;
  }
  // Pixels offset to offset + 3, offset a multiple of 4: pixel offset + k from
  // bits 8k to 8k + 7 of `indices`.
  void storeFour(int offset, std::uint32_t indices) { words[offset / 4] = indices; }
  std::uint8_t load(int offset) const { return static_cast<std::uint8_t>(words[offset / 4] >> (8 * (offset % 4))); }
  // The picture, a word at a time.
  void copyTo(FramePixels& pixels) const { std::memcpy(pixels.data(), words, sizeof words); }
  void clear() { std::memset(words, 0, sizeof words); }
};

}  // namespace orbitals
