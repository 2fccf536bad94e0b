// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_text.h"

#include <algorithm>
#include <vector>

namespace orbitals {

namespace {

constexpr std::uint8_t kGlyphBackgroundIndex = 0;

bool printableAscii(unsigned char code) { return code >= 0x20 && code < 0x7F; }

// Characters side by side from one text column on, and the screen column they start in.
struct TextRun {
  int textColumn = 0;
  std::vector<DrawnCharacter> characters;
  int start = 0;
  int length() const { return static_cast<int>(characters.size()); }
};

struct TextLine {
  int textRow = 0;
  std::vector<TextRun> runs;
  int pictureRow = 0;
};

std::vector<TextLine> linesOf(const DrawnCharacterAt& characterAt) {
  std::vector<TextLine> lines;
  for (int row = 1; row <= kTextRows; ++row) {
    TextLine line{row, {}, 0};
    bool inRun = false;
    for (int column = 1; column <= kTextColumns; ++column) {
      const std::optional<DrawnCharacter> drawn = characterAt(row, column);
      if (!drawn) {
        inRun = false;
        continue;
      }
      if (!inRun) line.runs.push_back({column, {}, 0});
      line.runs.back().characters.push_back(*drawn);
      inRun = true;
    }
    if (!line.runs.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// Each line on the picture's row at the middle of its eight pixel rows, (row - 1/2) / 25 of
// the picture's height down, but on a row of its own: on a low picture, lines next to each
// other move down, and up again from the bottom. Lines that find no row are left out.
void placeRows(std::vector<TextLine>& lines, int height) {
  int next = 0;
  for (TextLine& line : lines) {
    line.pictureRow = std::max(next, (2 * line.textRow - 1) * height / (2 * kTextRows));
    next = line.pictureRow + 1;
  }
  int limit = height;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    line->pictureRow = std::min(line->pictureRow, limit - 1);
    limit = line->pictureRow;
  }
  std::erase_if(lines, [](const TextLine& line) { return line.pictureRow < 0; });
}

// The screen columns the display's 40 text columns are spread over: the picture's, and
// where the picture is narrower than 40 cells, 40 about its middle as far as the screen has
// them.
struct TextGrid {
  int left;
  int width;
};

TextGrid textGridFor(const TerminalPicture& picture, int screenColumns) {
  const int width = std::max(picture.width, std::min(kTextColumns, screenColumns));
  const int left = std::clamp(picture.left - (width - picture.width) / 2, 0, std::max(screenColumns - width, 0));
  return {left, width};
}

// Each run from the column where its first cell lies on the grid, after the run before it;
// then moved left as far as the line needs to end inside the grid. A line longer than the
// grid is wide starts at its left edge and is cut at its right.
void placeColumns(TextLine& line, const TextGrid& grid) {
  int total = 0;
  for (const TextRun& run : line.runs) total += run.length();
  int next = grid.left;
  for (TextRun& run : line.runs) {
    run.start =
        total > grid.width ? next : std::max(next, grid.left + (run.textColumn - 1) * grid.width / kTextColumns);
    next = run.start + run.length();
  }
  if (total > grid.width) return;
  int limit = grid.left + grid.width;
  for (auto run = line.runs.rbegin(); run != line.runs.rend(); ++run) {
    run->start = std::min(run->start, limit - run->length());
    limit = run->start;
  }
}

// The picture with `left` and `right` (screen columns) inside it: new columns in `fill`.
void widen(TerminalPicture& picture, int left, int right, const TerminalCell& fill) {
  const int newLeft = std::min(left, picture.left);
  const int newWidth = std::max(right, picture.left + picture.width) - newLeft;
  if (newLeft == picture.left && newWidth == picture.width) return;
  std::vector<TerminalCell> cells(static_cast<std::size_t>(newWidth) * picture.height, fill);
  for (int row = 0; row < picture.height; ++row) {
    std::copy_n(&picture.cells[static_cast<std::size_t>(row) * picture.width], picture.width,
                &cells[static_cast<std::size_t>(row) * newWidth + (picture.left - newLeft)]);
  }
  picture.cells = std::move(cells);
  picture.left = newLeft;
  picture.width = newWidth;
}

}  // namespace

void overlayText(TerminalPicture& picture, int screenColumns, const DrawnCharacterAt& characterAt,
                 const CellColourOf& colourOf) {
  if (picture.width <= 0 || picture.height <= 0) return;
  std::vector<TextLine> lines = linesOf(characterAt);
  placeRows(lines, picture.height);
  const TextGrid grid = textGridFor(picture, screenColumns);
  const int gridEnd = grid.left + grid.width;
  int left = picture.left;
  int right = picture.left + picture.width;
  for (TextLine& line : lines) {
    placeColumns(line, grid);
    left = std::min(left, line.runs.front().start);
    right = std::max(right, std::min(line.runs.back().start + line.runs.back().length(), gridEnd));
  }
  const std::int32_t background = colourOf(kGlyphBackgroundIndex);
  widen(picture, left, right, {U' ', background, background});

  for (const TextLine& line : lines) {
    TerminalCell* cells = &picture.cells[static_cast<std::size_t>(line.pictureRow) * picture.width];
    for (const TextRun& run : line.runs) {
      for (int k = 0; k < run.length(); ++k) {
        const int column = run.start + k;
        const DrawnCharacter& drawn = run.characters[static_cast<std::size_t>(k)];
        if (column >= gridEnd || !printableAscii(drawn.code)) continue;
        cells[column - picture.left] = {static_cast<char32_t>(drawn.code), colourOf(drawn.colour), background};
      }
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

}  // namespace orbitals
