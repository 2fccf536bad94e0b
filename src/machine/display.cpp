// SPDX-License-Identifier: MIT
#include "machine/display.h"

#include <algorithm>
#include <array>

#include "machine/pc_font.h"

namespace orbitals {

namespace {

constexpr int kTextWindowBottomRow = 24;  // rows 1..24 scroll, row 25 does not
constexpr int kCellSize = 8;
constexpr int kDefaultTextColour = 15;
constexpr std::uint8_t kFillIndex = 0;
constexpr std::uint8_t kComponentMask = 0x3F;  // the DAC keeps 6 bits per component

// The VGA's standard 256-colour palette: 16 EGA colours, a 16-step grey scale,
// nine groups of 24 hues and 8 black entries.
constexpr PaletteEntry kEgaColours[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};
constexpr std::uint8_t kGreyLevels[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each hue group walks the colour wheel from blue through red, yellow and green
// back to blue; its five component levels run from the group's floor (saturation)
// to its ceiling (intensity). Groups: high, medium, low intensity, each in high,
// medium, low saturation.
constexpr std::uint8_t kHueGroupLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}, {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28}, {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};
// The 24 hues of a group as (r, g, b) indices into the group's levels.
constexpr std::uint8_t kHueLevelIndices[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};
constexpr int kFirstGrey = 16;
constexpr int kFirstHue = 32;

constexpr std::array<PaletteEntry, kPaletteSize> buildDefaultVgaPalette() {
  std::array<PaletteEntry, kPaletteSize> palette{};  // entries 248..255 stay black
  for (int i = 0; i < 16; ++i) palette[i] = kEgaColours[i];
  for (int i = 0; i < 16; ++i) palette[kFirstGrey + i] = {kGreyLevels[i], kGreyLevels[i], kGreyLevels[i]};
  for (int group = 0; group < 9; ++group) {
    const std::uint8_t* levels = kHueGroupLevels[group];
    for (int hue = 0; hue < 24; ++hue) {
      const std::uint8_t* pick = kHueLevelIndices[hue];
      palette[kFirstHue + group * 24 + hue] = {levels[pick[0]], levels[pick[1]], levels[pick[2]]};
    }
  }
  return palette;
}
constexpr std::array<PaletteEntry, kPaletteSize> kDefaultVgaPalette = buildDefaultVgaPalette();

}  // namespace

std::optional<DrawnCharacter> characterShownAt(const FrameBuffer& pixels, const DrawnCharacters& drawn, int row,
                                               int column) {
  if (row < 1 || row > kTextRows || column < 1 || column > kTextColumns) return std::nullopt;
  const std::optional<DrawnCharacter>& character = drawn[(row - 1) * kTextColumns + column - 1];
  if (!character) return std::nullopt;
  const int left = (column - 1) * kCellSize;
  const int top = (row - 1) * kCellSize;
  for (int y = 0; y < kCellSize; ++y) {
    const std::uint8_t bits = kPcFont8x8[character->code][y];
    for (int x = 0; x < kCellSize; ++x) {
      const std::uint8_t expected = (bits & (0x80 >> x)) != 0 ? character->colour : kFillIndex;
      if (pixels.load((top + y) * kScreenWidth + left + x) != expected) return std::nullopt;
    }
  }
  return character;
}

Display::Display(DisplayOutput& screen, bool outputIsConsole, ByteOutput& output)
    : screen_(screen), outputIsConsole_(outputIsConsole), output_(output) {}

bool Display::enterGraphicsMode() {
  if (inGraphicsMode_) return true;
  if (!screen_.show(frameBuffer_, palette_)) return false;
  inGraphicsMode_ = true;
  textColour_ = kDefaultTextColour;
  frameBuffer_.clear();
  drawnCharacters_.fill(std::nullopt);
  cursor_ = TextCursor{};
  for (int index = 0; index < kPaletteSize; ++index) palette_.set(index, kDefaultVgaPalette[index]);
  return true;
}

void Display::setPaletteWriteIndex(std::uint8_t index) {
  writeIndex_ = index;
  componentPhase_ = 0;
}

void Display::writePaletteComponent(std::uint8_t value) {
  const std::uint8_t component = value & kComponentMask;
  switch (componentPhase_) {
    case 0:
      pendingEntry_.r = component;
      componentPhase_ = 1;
      break;
    case 1:
      pendingEntry_.g = component;
      componentPhase_ = 2;
      break;
    default:
      pendingEntry_.b = component;
      palette_.set(writeIndex_, pendingEntry_);
      ++writeIndex_;  // 8 bits: 255 wraps to 0
      componentPhase_ = 0;
      break;
  }
}

bool Display::setTextColour(std::int16_t colour) {
  if (colour < 0 || colour >= kPaletteSize) return false;
  textColour_ = colour;
  return true;
}

void Display::ensureRoom(int n) {
  const int column = outputIsConsole_ ? cursor_.cursorColumn : 1 + charactersOnOutputLine_;
  if (column > 1 && n > kTextColumns + 1 - column) endLine();
}

void Display::writeText(std::string_view text) {
  if (!outputIsConsole_) {
    output_.write(text);
    charactersOnOutputLine_ += static_cast<int>(text.size());
    return;
  }
  if (inGraphicsMode_) printedText_ += text;
  for (char character : text) {
    // Wrapped on the screen; one line still in printedText_, as on a wider console.
    if (cursor_.cursorColumn > kTextColumns) {
      cursor_.cursorColumn = 1;
      nextRow();
    }
    drawCharacter(static_cast<unsigned char>(character));
    ++cursor_.cursorColumn;
  }
}

void Display::endLine() {
  if (!outputIsConsole_) {
    output_.write("\r\n");
    charactersOnOutputLine_ = 0;
    return;
  }
  if (inGraphicsMode_) printedText_ += "\r\n";
  cursor_.cursorColumn = 1;
  nextRow();
}

void Display::writeConsoleText(std::string_view text) {
  for (char character : text) {
    if (character == '\r') {
      cursor_.cursorColumn = 1;
    } else if (character == '\n') {
      nextRow();
    } else {
      if (cursor_.cursorColumn > kTextColumns) {
        cursor_.cursorColumn = 1;
        nextRow();
      }
      drawCharacter(static_cast<unsigned char>(character));
      ++cursor_.cursorColumn;
    }
  }
}

void Display::copyPicture(ScreenPicture& picture) const {
  picture.pixels = frameBuffer_;
  picture.palette = palette_;
  picture.characters = drawnCharacters_;
}

void Display::restoreAtExit() {
  if (!inGraphicsMode_) return;
  screen_.restore();
  inGraphicsMode_ = false;
}

// Writes all 64 pixels of the cursor's cell: glyph pixels in the text colour,
// the rest in the fill index, whatever the cell showed before.
void Display::drawCharacter(unsigned char code) {
  const int left = (cursor_.cursorColumn - 1) * kCellSize;
  const int top = (cursor_.cursorRow - 1) * kCellSize;
  const auto colour = static_cast<std::uint8_t>(textColour_);
  for (int row = 0; row < kCellSize; ++row) {
    const std::uint8_t bits = kPcFont8x8[code][row];
    for (int column = 0; column < kCellSize; ++column) {
      const bool set = (bits & (0x80 >> column)) != 0;
      frameBuffer_.store((top + row) * kScreenWidth + left + column, set ? colour : kFillIndex);
    }
  }
  drawnCharacters_[cellIndex(cursor_.cursorRow, cursor_.cursorColumn)] = DrawnCharacter{code, colour};
}

// Down one row; on the text window's bottom row the window scrolls instead. From row
// 25, below the window, the cursor goes to its bottom row first.
void Display::nextRow() {
  if (cursor_.cursorRow == kTextRows) cursor_.cursorRow = kTextWindowBottomRow;
  if (cursor_.cursorRow == kTextWindowBottomRow) {
    scrollTextWindow();
  } else {
    ++cursor_.cursorRow;
  }
}

// Moves text rows 2..24 up by one row and clears row 24; row 25 stays.
void Display::scrollTextWindow() {
  const int windowEnd = kTextWindowBottomRow * kCellSize * kScreenWidth;
  const int lastRowStart = windowEnd - kCellSize * kScreenWidth;
  for (int offset = 0; offset < lastRowStart; ++offset)
    frameBuffer_.store(offset, frameBuffer_.load(offset + kCellSize * kScreenWidth));
  for (int offset = lastRowStart; offset < windowEnd; ++offset) frameBuffer_.store(offset, kFillIndex);
  const auto firstCell = drawnCharacters_.begin();
  std::copy(firstCell + kTextColumns, firstCell + cellIndex(kTextWindowBottomRow + 1, 1), firstCell);
  std::fill(firstCell + cellIndex(kTextWindowBottomRow, 1), firstCell + cellIndex(kTextWindowBottomRow + 1, 1),
            std::nullopt);
}

}  // namespace orbitals
