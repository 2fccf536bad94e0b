// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_text.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kGlyphBackgroundIndex = 0;

bool printableAscii(unsigned char code) { return code >= 0x20 && code < 0x7F; }

}  // namespace

void overlayText(TerminalPicture& picture, const DrawnCharacterAt& characterAt, const CellColourOf& colourOf) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const std::int32_t background = colourOf(kGlyphBackgroundIndex);
  for (int row = 1; row <= kTextRows; ++row) {
    // The middle of the text row, (row - 1/2) / 25 of the picture's height down.
    const int pictureRow = (2 * row - 1) * picture.height / (2 * kTextRows);
    TerminalCell* cells = &picture.cells[static_cast<std::size_t>(pictureRow) * picture.width];
    int nextFree = 0;  // the picture column just past the text written so far on this row
    bool inRun = false;
    int column = 0;
    for (int textColumn = 1; textColumn <= kTextColumns; ++textColumn) {
      const std::optional<DrawnCharacter> drawn = characterAt(row, textColumn);
      if (!drawn) {
        inRun = false;
        continue;
      }
      if (!inRun) {
        column = std::max(nextFree, (textColumn - 1) * picture.width / kTextColumns);
        inRun = true;
      }
      if (column < picture.width && printableAscii(drawn->code)) {
        cells[column] = {static_cast<char32_t>(drawn->code), colourOf(drawn->colour), background};
      }
      nextFree = ++column;
    }
  }
}

void eraseText(std::uint32_t* argb, const DrawnCharacterAt& characterAt, std::uint32_t background) {
  constexpr int kCellSize = kScreenWidth / kTextColumns;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (!characterAt(row, column)) continue;
      for (int y = (row - 1) * kCellSize; y < row * kCellSize; ++y)
        std::fill_n(argb + y * kScreenWidth + (column - 1) * kCellSize, kCellSize, background);
    }
  }
}
