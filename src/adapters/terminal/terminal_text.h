// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "adapters/terminal/terminal_picture.h"
#include "machine/display.h"

namespace orbitals {

// The character the display shows in text cell row, column (1-based), if any.
using DrawnCharacterAt = std::function<std::optional<DrawnCharacter>(int row, int column)>;
// The colour, as the picture's cells hold colours, of a palette index.
using CellColourOf = std::function<std::int32_t(std::uint8_t paletteIndex)>;

// Writes the text the display drew into `picture` as the terminal's own characters, so
// that it can be read at any size (80 x 24 has too few cells for the glyphs' pixels).
// The display's 40 text columns are spread over the picture's width, or where the picture
// is narrower than 40 cells over 40 columns about its middle, as far as the screen's
// `screenColumns` go: the picture is widened with cells of the glyphs' background where
// the text reaches beyond it, so that 40 columns of text show whole on a screen of 40.
// Each text row goes onto the picture's row at the middle of its eight pixel rows, or the
// nearest free one: text rows next to each other stay on rows of their own. Each run of
// characters starts in the column where its first cell lies, its characters side by side,
// moved left as far as it needs to end inside those columns; what does not fit is left
// out. A character takes its glyph's colour on the colour of palette index 0, the
// background of every glyph. Only printable ASCII is written; a cell with another
// character keeps its picture.
void overlayText(TerminalPicture& picture, int screenColumns, const DrawnCharacterAt& characterAt,
                 const CellColourOf& colourOf);

// Paints the text cells that hold a character in `background` (0xFFRRGGBB, the colour of
// the glyphs' background) in `argb`, the 320 x 200 picture: the glyphs' pixels, shrunk to
// the terminal's cells, would otherwise show as specks around the characters overlayText
// writes.
void eraseText(std::uint32_t* argb, const DrawnCharacterAt& characterAt, std::uint32_t background);

}  // namespace orbitals
