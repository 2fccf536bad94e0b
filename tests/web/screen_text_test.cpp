// SPDX-License-Identifier: MIT
#include "adapters/browser/screen_text.h"

#include <gtest/gtest.h>

#include "support/display_fixture.h"

namespace orbitals {

namespace {

class ScreenText : public DisplayFixture {};

TEST_F(ScreenText, OfABlankScreenIsEmpty) { EXPECT_EQ(screenText(display), ""); }

TEST_F(ScreenText, GivesThePrintedRateWithoutItsBlanks) {
  display.setTextColour(255);
  display.ensureRoom(10);
  display.writeText(" 412.3457 ");
  display.endLine();
  EXPECT_EQ(screenText(display), "412.3457");
}

// The report is longer than a row: it wraps in the middle of a word.
TEST_F(ScreenText, JoinsRowsAndRunsOfBlanksWithOneBlankAndWrappedRowsWithNone) {
  display.writeConsoleText(
      "\r\nDivision by zero in module ORBITALS at address 0000:1A2B\r\n\r\n"
      "Hit any key   to return to system");
  EXPECT_EQ(screenText(display),
            "Division by zero in module ORBITALS at address 0000:1A2B Hit any key to return to system");
}

TEST_F(ScreenText, LeavesOutCellsDrawnOver) {
  display.writeText("AB");
  display.frameBuffer().store(0, 7);  // the first pixel of the cell of the A
  EXPECT_EQ(screenText(display), "B");
}

}  // namespace

}  // namespace orbitals
