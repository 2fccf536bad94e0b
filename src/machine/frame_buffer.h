#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBufferSize = kScreenWidth * kScreenHeight;

// A picture outside the display, in FrameBuffer's layout as plain bytes: what
// the headless tools render into.
using FramePixels = std::array<std::uint8_t, kFrameBufferSize>;

// The screen's 64000 palette indices, pixel (x, y) at offset y * 320 + x, kept
// four to a word: pixel 4i + k in bits 8k to 8k + 7 of word i. A presenter
// reads the words while the program writes them, so each word is an atomic;
// relaxed stores and loads compile to plain moves. Only the program's thread
// writes, so a single pixel's store may read its word and write it back.
struct FrameBuffer {
  std::atomic<std::uint32_t> words[kFrameBufferSize / 4] = {};

  void store(int offset, std::uint8_t index) {
    std::atomic<std::uint32_t>& word = words[offset / 4];
    const int shift = 8 * (offset % 4);
    const std::uint32_t others = word.load(std::memory_order_relaxed) & ~(std::uint32_t{0xff} << shift);
    word.store(others | std::uint32_t{index} << shift, std::memory_order_relaxed);
  }
  // Pixels offset to offset + 3, offset a multiple of 4: pixel offset + k from
  // bits 8k to 8k + 7 of `indices`.
  void storeFour(int offset, std::uint32_t indices) { words[offset / 4].store(indices, std::memory_order_relaxed); }
  std::uint8_t load(int offset) const {
    return static_cast<std::uint8_t>(words[offset / 4].load(std::memory_order_relaxed) >> (8 * (offset % 4)));
  }
  // The picture, a word at a time.
  void copyTo(FramePixels& pixels) const {
    for (int i = 0; i < kFrameBufferSize / 4; ++i) {
      const std::uint32_t four = words[i].load(std::memory_order_relaxed);
      std::memcpy(&pixels[4 * i], &four, sizeof four);
    }
  }
  void clear() {
    for (auto& word : words) word.store(0, std::memory_order_relaxed);
  }
};
