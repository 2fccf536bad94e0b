// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// One colour of a palette: three components, 6-bit in the display's palette (63 is full
// intensity), 8-bit in a picture's (componentTo8Bit widens them).
struct PaletteEntry {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

inline constexpr int kPaletteSize = 256;

// The 256 colours the screen shows.
class Palette {
 public:
  void set(int index, PaletteEntry entry) { entries_[index] = entry; }
  PaletteEntry get(int index) const { return entries_[index]; }

 private:
  PaletteEntry entries_[kPaletteSize] = {};
};

// A 6-bit component as an 8-bit one: round(c * 255 / 63).
inline std::uint8_t componentTo8Bit(std::uint8_t component) {
  return static_cast<std::uint8_t>((component * 255 * 2 + 63) / (63 * 2));
}

}  // namespace orbitals
