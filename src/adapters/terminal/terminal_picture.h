// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace orbitals {

// One character cell of the terminal picture: a symbol and its two colours, as the
// terminal takes them (0xRRGGBB, or indices of its palette).
struct TerminalCell {
  char32_t symbol = U' ';
  std::int32_t foreground = 0;
  std::int32_t background = 0;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The cells of a picture placed at column `left`, row `top` (0-based) of the screen.
struct TerminalPicture {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<TerminalCell> cells;  // width * height, row by row
};

}  // namespace orbitals
