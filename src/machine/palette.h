#pragma once

#include <atomic>
#include <cstdint>

// One colour of a palette: three components, 6-bit in the display's palette (63 is full
// intensity), 8-bit in a picture's (componentTo8Bit widens them).
struct PaletteEntry {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

inline constexpr int kPaletteSize = 256;

// The 256 colours the screen shows, read by a presenter while the program changes
// them: each entry is one atomic word, so an entry changes all at once.
class Palette {
 public:
  void set(int index, PaletteEntry entry) {
    entries_[index].store(std::uint32_t{entry.r} | std::uint32_t{entry.g} << 8 | std::uint32_t{entry.b} << 16,
                          std::memory_order_relaxed);
  }
  PaletteEntry get(int index) const {
    std::uint32_t packed = entries_[index].load(std::memory_order_relaxed);
    return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed >> 16)};
  }

 private:
  std::atomic<std::uint32_t> entries_[kPaletteSize] = {};
};

// A 6-bit component as an 8-bit one: round(c * 255 / 63).
inline std::uint8_t componentTo8Bit(std::uint8_t component) {
  return static_cast<std::uint8_t>((component * 255 * 2 + 63) / (63 * 2));
}
