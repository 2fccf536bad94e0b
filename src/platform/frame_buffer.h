#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kFrameBufferSize = kScreenWidth * kScreenHeight;

// The screen's 64000 palette indices, pixel (x, y) at offset y * 320 + x.
// A presenter reads the bytes while the program writes them, so each byte is an
// atomic; relaxed byte stores and loads compile to plain moves.
struct FrameBuffer {
  std::atomic<std::uint8_t> pixels[kFrameBufferSize] = {};

  void store(int offset, std::uint8_t index) { pixels[offset].store(index, std::memory_order_relaxed); }
  std::uint8_t load(int offset) const { return pixels[offset].load(std::memory_order_relaxed); }
  void clear() {
    for (auto& pixel : pixels) pixel.store(0, std::memory_order_relaxed);
  }
};
