// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "support/display_fixture.h"

namespace orbitals {

namespace {

// A text row as the display knows it: its characters, '~' for a cell without one.
std::string textRow(const Display& display, int row) {
  std::string text;
  for (int column = 1; column <= kTextColumns; ++column) {
    const auto drawn = display.characterAt(row, column);
    text += drawn ? static_cast<char>(drawn->code) : '~';
  }
  return text;
}

std::string padded(std::string text) {
  text.resize(kTextColumns, '~');
  return text;
}

class DisplayTextTest : public DisplayFixture {};

class DisplayTextRedirectedTest : public DisplayFixture {
 protected:
  DisplayTextRedirectedTest() : DisplayFixture(false) {}
};

TEST_F(DisplayTextTest, EachDrawnCharacterIsKnownWithItsColourInItsCell) {
  ASSERT_TRUE(display.setTextColour(200));
  display.endLine();
  display.writeText("Hi");
  ASSERT_TRUE(display.setTextColour(255));
  display.writeText(" 5");

  EXPECT_EQ(textRow(display, 1), padded(""));
  EXPECT_EQ(textRow(display, 2), padded("Hi 5"));
  EXPECT_EQ(display.characterAt(2, 1), (DrawnCharacter{'H', 200}));
  EXPECT_EQ(display.characterAt(2, 3), (DrawnCharacter{' ', 255}));
  EXPECT_EQ(display.characterAt(2, 4), (DrawnCharacter{'5', 255}));
  for (auto [row, column] : {std::pair{0, 1}, std::pair{2, 0}, std::pair{26, 1}, std::pair{2, 41}})
    EXPECT_FALSE(display.characterAt(row, column).has_value()) << row << "," << column;
}

TEST_F(DisplayTextTest, ACellDrawnOverSinceNoLongerHoldsItsCharacter) {
  ASSERT_TRUE(display.setTextColour(9));
  display.writeText("ab ");
  display.frameBuffer().store(1 * kScreenWidth + 8 + 7, 77);      // a pixel of 'b''s cell
  display.frameBuffer().store(3 * kScreenWidth + 16 + 2, 9);      // the blank's cell, in the glyph's colour
  display.frameBuffer().store(0, display.frameBuffer().load(0));  // 'a' stored again as it was

  EXPECT_EQ(textRow(display, 1), padded("a"));
}

TEST_F(DisplayTextTest, ScrollingMovesTheCharactersWithTheirPixels) {
  display.endLine();
  display.writeText("A");
  for (int row = 2; row < 24; ++row) display.endLine();
  display.writeText("B");

  display.endLine();  // scrolls

  EXPECT_EQ(textRow(display, 1), padded("A"));
  EXPECT_EQ(textRow(display, 2), padded(""));
  EXPECT_EQ(textRow(display, 23), padded("B"));
  EXPECT_EQ(textRow(display, 24), padded(""));
}

TEST_F(DisplayTextTest, EnteringTheModeAnewForgetsTheText) {
  display.writeText(" ");  // a blank's pixels are those of a cleared cell
  ASSERT_TRUE(display.characterAt(1, 1).has_value());
  display.restoreAtExit();
  ASSERT_TRUE(display.enterGraphicsMode());
  EXPECT_FALSE(display.characterAt(1, 1).has_value());
}

TEST_F(DisplayTextTest, ConsoleTextGoesDownByLineFeedsBackByReturnsAndWrapsAfterColumn40) {
  display.writeText(" 18.18182 ");
  display.endLine();
  display.writeConsoleText("\r\nDivision by zero in module ORBITALS at address 0000:12AB\r\n");
  display.writeConsoleText("\r\nHit any key to return to system");

  EXPECT_EQ(textRow(display, 1), padded(" 18.18182 "));
  EXPECT_EQ(textRow(display, 2), padded(""));
  EXPECT_EQ(textRow(display, 3), "Division by zero in module ORBITALS at a");
  EXPECT_EQ(textRow(display, 4), padded("ddress 0000:12AB"));
  EXPECT_EQ(textRow(display, 5), padded(""));
  EXPECT_EQ(textRow(display, 6), padded("Hit any key to return to system"));
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{6, 32, 15}));

  display.writeConsoleText("\rX\n");  // back to column 1 of the same row, then down in column 2
  EXPECT_EQ(textRow(display, 6), padded("Xit any key to return to system\x04"));
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{7, 2, 15}));
}

// The printed line, for the console's screen once the picture is gone: as printed, on one
// line though the screen wrapped it; the console's own text (an error report) is not part
// of it.
TEST_F(DisplayTextTest, WhatTheProgramPrintedIsKeptForTheConsoleAsOneLine) {
  display.ensureRoom(10);
  display.writeText(" 18.18182 ");
  display.writeText(std::string(35, '7'));  // wraps after column 40 on the screen
  display.endLine();
  display.writeConsoleText("\r\nOverflow");

  EXPECT_EQ(display.printedText(), " 18.18182 " + std::string(35, '7') + "\r\n");
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{4, 9, 15}));
  EXPECT_EQ(output.text, "");
}

TEST_F(DisplayTextRedirectedTest, TextForAnOutputThatIsNotTheConsoleIsNotOnTheScreenButConsoleTextIs) {
  display.writeText(" 7 ");
  display.endLine();
  display.writeConsoleText("\r\nOverflow");

  EXPECT_EQ(output.text, " 7 \r\n");
  EXPECT_EQ(display.printedText(), "") << "standard output has it already";
  EXPECT_EQ(textRow(display, 1), padded(""));
  EXPECT_EQ(textRow(display, 2), padded("Overflow"));
}

}  // namespace

}  // namespace orbitals
