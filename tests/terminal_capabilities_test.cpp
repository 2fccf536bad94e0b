// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "adapters/terminal/terminal_capabilities.h"

namespace orbitals {

namespace {

// Runs describeTerminal() on hand-made environments and checks what comes back: either
// capabilities or the text of a problem. From the capabilities the tests take the escape
// sequences, the colour depth, the symbols for drawing and the palette lookup. This helper builds
// the environments; unless told otherwise it gives no colour hint and a UTF-8 locale, and it sets
// no pixel graphics. Terminal types are looked up by name, so the results also depend on the
// terminfo database of the machine that runs the tests.
TerminalEnvironment environment(const char* term, const char* colourTerm = "", bool utf8 = true) {
  return {term, colourTerm, utf8, TerminalPixels::kNone};
}

TEST(TerminalCapabilities, AnXtermIsDrivenByItsOwnDescription) {
  const TerminalDescription description = describeTerminal(environment("xterm-256color"));
  // A fatal check, because the next line dereferences the optional; the problem text shows why the
  // description failed.
  ASSERT_TRUE(description.capabilities.has_value()) << description.problem;
  const TerminalCapabilities& xterm = *description.capabilities;
  // Searched for, not compared whole, as the string may hold more than the switch to the alternate
  // screen.
  EXPECT_NE(xterm.enterScreen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(xterm.leaveScreen.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(xterm.hideCursor, "\x1b[?25l");
  EXPECT_NE(xterm.showCursor.find("\x1b[?25h"), std::string::npos);
  // Rows and columns count from 0 here but from 1 in the sequence, so (23, 79), the last cell of
  // 80 by 24, becomes 24;80.
  EXPECT_EQ(xterm.moveCursor(0, 0), "\x1b[1;1H");
  EXPECT_EQ(xterm.moveCursor(23, 79), "\x1b[24;80H");
  EXPECT_EQ(xterm.colours, TerminalColours::kIndexed256);
  // Index 196 needs the 38;5;n form, while the first eight colours keep the short one: background
  // 3 is 40 + 3 = 43.
  EXPECT_EQ(xterm.foreground(196), "\x1b[38;5;196m");
  EXPECT_EQ(xterm.background(3), "\x1b[43m");
  EXPECT_EQ(xterm.symbols, TerminalSymbols::kBlocksAndQuadrants);
}

// Where the system lacks their own descriptions (Debian's ncurses-base does), today's
// terminals that take xterm's sequences are driven by xterm's.
TEST(TerminalCapabilities, ATerminalOfTodayWhoseDescriptionIsMissingIsDrivenAsAnXterm) {
  for (const char* term :
       {"xterm-kitty", "foot", "foot-direct", "alacritty", "wezterm", "xterm-ghostty", "st-256color"}) {
    SCOPED_TRACE(term);
    const TerminalDescription description = describeTerminal(environment(term));
    ASSERT_TRUE(description.capabilities.has_value()) << description.problem;
    EXPECT_NE(description.capabilities->enterScreen.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(description.capabilities->moveCursor(23, 79), "\x1b[24;80H");
  }
}

// The Linux console has no alternate screen: the picture, drawn over its text, is cleared
// when the terminal is given back.
TEST(TerminalCapabilities, WithoutAnAlternateScreenLeavingThePictureClearsTheScreen) {
  const TerminalDescription description = describeTerminal(environment("linux"));
  ASSERT_TRUE(description.capabilities.has_value()) << description.problem;
  EXPECT_EQ(description.capabilities->enterScreen, "");
  // The order matters: the cursor goes home first, because ESC [ J erases only from the cursor to
  // the end of the screen.
  EXPECT_EQ(description.capabilities->leaveScreen, "\x1b[H\x1b[J");
}

TEST(TerminalCapabilities, TheColoursAreTheBestTheTerminalTellsOf) {
  struct Case {
    TerminalEnvironment environment;
    TerminalColours colours;
    // The same argument 5 is a palette index on indexed terminals and the RGB value 0x000005 with
    // direct colour, hence 35 (30 + 5) in one case and 0;0;5 in another.
    const char* foregroundOfColour5;
  };
  const Case cases[] = {
      {environment("xterm"), TerminalColours::kIndexed8, "\x1b[35m"},
      {environment("rxvt-unicode"), TerminalColours::kIndexed16, "\x1b[38;5;5m"},  // 88 colours
      {environment("xterm", "truecolor"), TerminalColours::kDirect, "\x1b[38;2;0;0;5m"},
      {environment("xterm-256color", "24bit"), TerminalColours::kDirect, "\x1b[38;2;0;0;5m"},
      {environment("linux"), TerminalColours::kIndexed8, "\x1b[35m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.term + " " + c.environment.colourTerm);
    const TerminalDescription description = describeTerminal(c.environment);
    ASSERT_TRUE(description.capabilities.has_value()) << description.problem;
    EXPECT_EQ(description.capabilities->colours, c.colours);
    EXPECT_EQ(description.capabilities->foreground(5), c.foregroundOfColour5);
  }
}

TEST(TerminalCapabilities, TheSymbolsAreThoseTheTerminalAndTheLocaleCanShow) {
  EXPECT_EQ(describeTerminal(environment("xterm", "", true)).capabilities->symbols,
            TerminalSymbols::kBlocksAndQuadrants);
  EXPECT_EQ(describeTerminal(environment("xterm", "", false)).capabilities->symbols, TerminalSymbols::kSpaces);
  EXPECT_EQ(describeTerminal(environment("linux", "", true)).capabilities->symbols, TerminalSymbols::kHalfBlocks);
  EXPECT_EQ(describeTerminal(environment("linux", "", false)).capabilities->symbols, TerminalSymbols::kSpaces);

  TerminalEnvironment sixels = environment("xterm-256color");
  // Pixel graphics come from the environment, not from the terminal type, and must pass through to
  // the capabilities.
  sixels.pixels = TerminalPixels::kSixel;
  EXPECT_EQ(describeTerminal(sixels).capabilities->pixels, TerminalPixels::kSixel);
}

TEST(TerminalCapabilities, ATerminalThatCannotShowThePictureIsToldWhy) {
  struct Case {
    const char* term;
    const char* problem;
  };
  const Case cases[] = {
      {"", "TERM is not set, so the terminal's type is unknown"},
      {"no-such-terminal", "the terminal type 'no-such-terminal' is not in the terminal database (terminfo)"},
      {"dumb", "the terminal type 'dumb' cannot place its cursor"},
      {"vt100", "the terminal type 'vt100' shows no colours"},
  };
  for (const Case& c : cases) {
    const TerminalDescription description = describeTerminal(environment(c.term));
    EXPECT_FALSE(description.capabilities.has_value()) << c.term;
    // Compared whole, so a change of wording in a message has to be made here too.
    EXPECT_EQ(description.problem, c.problem);
  }
  EXPECT_TRUE(describeTerminal(environment("vt100", "truecolor")).capabilities.has_value())
      << "COLORTERM vouches for the colours";
}

TEST(TerminalCapabilities, ColoursForIndexedTerminalsAreTheNearestOfTheirPalette) {
  struct Case {
    const char* term;
    std::int32_t rgb;
    int colour;
  };
  // In the 256-colour palette the cube starts at 16 and adds 36 per red level, 6 per green and 1
  // per blue: white is 16 + 180 + 30 + 5 = 231, and blue 175, level 3, is 19. The grey ramp starts
  // at 232 with grey 8 and steps by 10, so grey 128 is 232 + 12 = 244.
  const Case cases[] = {
      {"xterm-256color", 0xFFFBFF, 231},  // the rate's near white: the cube's white
      {"xterm-256color", 0x000000, 16},   // black from the cube, not index 0
      {"xterm-256color", 0x808080, 244},  // a grey of the grey ramp
      {"xterm-256color", 0x0000AF, 19},
      // The picture's dark blue: the blue (0, 0, 135) that its cells take too, not the teal
      // (0, 95, 95) nearest in RGB.
      {"xterm-256color", 0x003165, 18},
      {"xterm", 0xFFFBFF, 7},
      {"xterm", 0x102040, 0},
      {"rxvt-unicode", 0xFFFBFF, 15},
  };
  for (const Case& c : cases) {
    const TerminalDescription description = describeTerminal(environment(c.term));
    ASSERT_TRUE(description.capabilities.has_value()) << description.problem;
    EXPECT_EQ(description.capabilities->colourFor(c.rgb), c.colour) << c.term << " " << std::hex << c.rgb;
  }
  // With direct colour there is no palette to search: the RGB value itself is the colour.
  EXPECT_EQ(describeTerminal(environment("xterm", "truecolor")).capabilities->colourFor(0x123456), 0x123456);
}

}  // namespace

}  // namespace orbitals
