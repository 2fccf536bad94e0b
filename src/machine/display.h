// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/byte_output.h"
#include "machine/frame_buffer.h"
#include "machine/palette.h"
#include "machine/presenter.h"

namespace orbitals {

// The text grid over the graphics screen: 40 x 25 cells of 8 x 8 pixels.
inline constexpr int kTextColumns = 40;
inline constexpr int kTextRows = 25;

// A character the display drew into a text cell, and the colour of its glyph pixels.
struct DrawnCharacter {
  unsigned char code = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const DrawnCharacter&, const DrawnCharacter&) = default;
};

// What the display drew into each text cell, row by row.
using DrawnCharacters = std::array<std::optional<DrawnCharacter>, kTextColumns * kTextRows>;

// The character drawn last into the cell at text row, column (1-based), as long as the
// cell's 64 pixels in `pixels` still show exactly its glyph: nothing for a cell that holds
// no text or whose pixels were drawn over since.
std::optional<DrawnCharacter> characterShownAt(const FrameBuffer& pixels, const DrawnCharacters& drawn, int row,
                                               int column);

// Everything the screen shows at one moment, taken whole: for a screen that draws it apart
// from the program.
struct ScreenPicture {
  FrameBuffer pixels;
  Palette palette;
  DrawnCharacters characters{};

  std::optional<DrawnCharacter> characterAt(int row, int column) const {
    return characterShownAt(pixels, characters, row, column);
  }
};

// The 320 x 200, 256-colour screen as the program sees it: the frame buffer, the
// palette loaded through its write index, and a 40 x 25 grid of 8 x 8 text cells.
class Display {
 public:
  // screen shows the picture; outputIsConsole: standard output is the console,
  // otherwise text goes to `output` as bytes instead of onto the screen.
  Display(DisplayOutput& screen, bool outputIsConsole, ByteOutput& output);

  bool enterGraphicsMode();
  void setPaletteWriteIndex(std::uint8_t index);
  void writePaletteComponent(std::uint8_t value);
  bool setTextColour(std::int16_t colour);
  void ensureRoom(int n);
  void writeText(std::string_view text);
  void endLine();
  void restoreAtExit();

  // Text as the console itself shows it on the graphics screen (DOS's console output
  // through the video BIOS), whatever standard output is: at the cursor in the text
  // colour, a carriage return back to column 1, a line feed down one row (scrolling the
  // text window at its bottom), wrapping after column 40.
  void writeConsoleText(std::string_view text);

  // The character drawn last into the cell at text row, column (1-based), as long as the
  // cell's 64 pixels still show exactly its glyph: nothing for a cell that holds no text
  // or whose pixels were drawn over since. Lets a screen show the text as characters.
  std::optional<DrawnCharacter> characterAt(int row, int column) const {
    return characterShownAt(frameBuffer_, drawnCharacters_, row, column);
  }
  // The picture as it is now, pixels, palette and text.
  void copyPicture(ScreenPicture& picture) const;
  // What the program printed onto the graphics screen (writeText, endLine), as a text
  // console takes it ("\r\n" for a line end): for the console's own screen once the
  // picture is gone. Empty when standard output is not the console, which has it already.
  const std::string& printedText() const { return printedText_; }

  FrameBuffer& frameBuffer() { return frameBuffer_; }
  const FrameBuffer& frameBuffer() const { return frameBuffer_; }
  const Palette& palette() const { return palette_; }
  bool inGraphicsMode() const { return inGraphicsMode_; }

 private:
  struct TextCursor {
    int cursorRow = 1;     // 1..25
    int cursorColumn = 1;  // 1..41; 41 stands just past column 40
  };

  void drawCharacter(unsigned char code);
  void nextRow();
  void scrollTextWindow();
  static int cellIndex(int row, int column) { return (row - 1) * kTextColumns + column - 1; }

  DisplayOutput& screen_;
  bool outputIsConsole_;
  ByteOutput& output_;
  FrameBuffer frameBuffer_;
  Palette palette_;
  TextCursor cursor_;
  int textColour_ = 15;
  bool inGraphicsMode_ = false;

  // The DAC's write state: the entry the next complete triple fills, which of
  // r, g, b comes next, and the components received so far.
  std::uint8_t writeIndex_ = 0;
  int componentPhase_ = 0;
  PaletteEntry pendingEntry_;

  // What drawCharacter drew in each cell.
  DrawnCharacters drawnCharacters_{};

  // Standard output that is not the console: characters since the last line end.
  int charactersOnOutputLine_ = 0;
  std::string printedText_;
};

}  // namespace orbitals
