// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "adapters/terminal/terminal_text.h"

namespace orbitals {

namespace {

constexpr TerminalCell kPictureCell{U'\u2580', 0x102030, 0x405060};

TerminalPicture pictureOf(int width, int height) {
  return {0, 0, width, height, std::vector<TerminalCell>(static_cast<std::size_t>(width) * height, kPictureCell)};
}

// Text cells as the display knows them, written as strings from a row and a column on.
class TextScreen {
 public:
  void write(int row, int column, const std::string& text, std::uint8_t colour = 255) {
    for (char character : text) cells_[{row, column++}] = DrawnCharacter{static_cast<unsigned char>(character), colour};
  }
  DrawnCharacterAt reader() const {
    return [this](int row, int column) -> std::optional<DrawnCharacter> {
      const auto found = cells_.find({row, column});
      if (found == cells_.end()) return std::nullopt;
      return found->second;
    };
  }

 private:
  std::map<std::pair<int, int>, DrawnCharacter> cells_;
};

// A palette index as a colour the test can recognise.
std::int32_t colourOf(std::uint8_t index) { return 0xAB0000 | index; }

// A row of the picture: the characters written, '#' for a picture cell.
std::string rowOf(const TerminalPicture& picture, int row) {
  std::string text;
  for (int column = 0; column < picture.width; ++column) {
    const TerminalCell& cell = picture.cells[static_cast<std::size_t>(row) * picture.width + column];
    text += cell == kPictureCell ? '#' : static_cast<char>(cell.symbol);
  }
  return text;
}

TEST(TerminalText, TheRateIsWrittenAsCharactersInTheTopRowOfAnEightyByTwentyFourPicture) {
  TextScreen screen;
  screen.write(1, 1, " 18.18182 ");
  TerminalPicture picture = pictureOf(64, 24);

  overlayText(picture, 64, screen.reader(), colourOf);

  EXPECT_EQ(rowOf(picture, 0), " 18.18182 " + std::string(54, '#'));
  for (int row = 1; row < 24; ++row) EXPECT_EQ(rowOf(picture, row), std::string(64, '#')) << row;
  EXPECT_EQ(picture.cells[2], (TerminalCell{U'8', colourOf(255), colourOf(0)}));
}

TEST(TerminalText, AnErrorReportKeepsItsRowsAndItsRunsStayWhole) {
  TextScreen screen;
  screen.write(3, 1, "Division by zero in module ORBITALS at a", 7);
  screen.write(4, 1, "ddress 0000:12AB");
  screen.write(6, 1, "Hit any key to return to system");
  screen.write(6, 36, "end");  // a run of its own further right
  TerminalPicture picture = pictureOf(64, 24);

  overlayText(picture, 80, screen.reader(), colourOf);

  EXPECT_EQ(rowOf(picture, 2), "Division by zero in module ORBITALS at a" + std::string(24, '#'));
  EXPECT_EQ(rowOf(picture, 3), "ddress 0000:12AB" + std::string(48, '#'));
  EXPECT_EQ(rowOf(picture, 5), "Hit any key to return to system" + std::string(25, '#') + "end" + std::string(5, '#'));
  EXPECT_EQ(picture.cells[2 * 64].foreground, colourOf(7));
}

// A 40 x 12 terminal: the picture is 32 x 12 cells from column 4, the report's 40 columns
// reach into the margins on both sides, and its rows, which would share picture rows, each
// keep one of their own.
TEST(TerminalText, OnAScreenOfFortyColumnsTheTextIsWholeBesideANarrowerPicture) {
  TextScreen screen;
  screen.write(2, 1, "Division by zero in module ORBITALS at a");
  screen.write(3, 1, "ddress 0000:12AB");
  screen.write(4, 1, "Hit any key to return to system");
  TerminalPicture picture = pictureOf(32, 12);
  picture.left = 4;

  overlayText(picture, 40, screen.reader(), colourOf);

  ASSERT_EQ(picture.left, 0);
  ASSERT_EQ(picture.width, 40);
  EXPECT_EQ(rowOf(picture, 0), "Division by zero in module ORBITALS at a");
  EXPECT_EQ(rowOf(picture, 1), "ddress 0000:12AB" + std::string(20, '#') + "    ");
  EXPECT_EQ(rowOf(picture, 2), "Hit any key to return to system" + std::string(5, '#') + "    ");
  // The margins beside the text are the glyphs' background; the rest of the picture stays.
  EXPECT_EQ(picture.cells[5 * 40], (TerminalCell{U' ', colourOf(0), colourOf(0)}));
  EXPECT_EQ(picture.cells[5 * 40 + 4], kPictureCell);
  EXPECT_EQ(picture.cells[5 * 40 + 36], (TerminalCell{U' ', colourOf(0), colourOf(0)}));
}

// Runs keep apart, and a run that would reach past the text's columns moves left; on a
// screen narrower than the text, what does not fit is cut.
TEST(TerminalText, RunsStayApartInsideTheScreenAndWhatDoesNotFitIsCut) {
  struct Case {
    int screenColumns;
    std::string firstRow;
    std::string secondRow;
  };
  const Case cases[] = {
      {11, "abcdefghijX", "########end"},
      {40, "abcdefghij#XY" + std::string(27, ' '), std::string(11, '#') + std::string(26, ' ') + "end"},
  };
  for (const Case& c : cases) {
    TextScreen screen;
    screen.write(1, 1, "abcdefghij");
    screen.write(1, 12, "XY");   // on 11 columns it would start in column 3, inside the first run
    screen.write(2, 38, "end");  // on 11 columns it would start in column 10, and end past them
    TerminalPicture picture = pictureOf(11, 3);

    overlayText(picture, c.screenColumns, screen.reader(), colourOf);

    EXPECT_EQ(rowOf(picture, 0), c.firstRow) << c.screenColumns;
    EXPECT_EQ(rowOf(picture, 1), c.secondRow) << c.screenColumns;
  }
}

TEST(TerminalText, CharactersOutsidePrintableAsciiLeaveThePictureAsItIs) {
  TextScreen screen;
  screen.write(2, 1,
               "a\xDB"
               "b\x01");  // two literals: "\xDBb" would be one hex escape
  TerminalPicture picture = pictureOf(40, 25);

  overlayText(picture, 40, screen.reader(), colourOf);

  EXPECT_EQ(rowOf(picture, 1), "a#b#" + std::string(36, '#'));
}

TEST(TerminalText, TheCellsOfTheTextAreErasedFromThePictureThatIsShrunkBesideIt) {
  TextScreen screen;
  screen.write(2, 3, "ab");
  std::vector<std::uint32_t> argb(kFrameBufferSize, 0xFF123456u);

  eraseText(argb.data(), screen.reader(), 0xFF000000u);

  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inText = y >= 8 && y < 16 && x >= 16 && x < 32;
      ASSERT_EQ(argb[static_cast<std::size_t>(y) * kScreenWidth + x], inText ? 0xFF000000u : 0xFF123456u)
          << x << "," << y;
    }
  }
}

}  // namespace

}  // namespace orbitals
