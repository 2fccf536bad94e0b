// SPDX-License-Identifier: MIT
#include <SDL.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"
#include "app/fallback_presenter.h"
#include "machine/presented_picture.h"
#include "support/pipe.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_variable.h"

namespace orbitals {

namespace {

// Checks the way of a picture from palette indices to a window or a terminal, and what is left
// behind afterwards. Pure functions come first: colour conversion, fitting 4:3 into an area, and
// the escape text that turns one terminal picture into the next. The presenters are then driven
// through show, update, suspend, resume and restore against a pseudo terminal or SDL's dummy
// driver, with time passed in by the test. The tests read the terminal's output after a step and
// so see what that step wrote. Last, FallbackPresenter has to choose between window, terminal and
// nothing.
TEST(PresentedPicture, WidensComponentsToEightBits) {
  struct Case {
    std::uint8_t component;
    std::uint8_t expected;
  };
  // round(c * 255 / 63): 1 -> 4.05, 31 -> 125.48, 32 -> 129.52.
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{31, 125}, Case{32, 130}, Case{62, 251}, Case{63, 255}}) {
    EXPECT_EQ(componentTo8Bit(c.component), c.expected) << int{c.component};
  }
  // Full alpha, then red 63 -> 0xFF, green 1 -> 0x04 and blue 32 -> 130 = 0x82.
  EXPECT_EQ(argbOf({63, 1, 32}), 0xFFFF0482u);
}

TEST(PresentedPicture, ColoursEveryPixelThroughThePaletteIntoStridedRows) {
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  palette.set(7, {63, 0, 0});
  palette.set(9, {0, 0, 63});
  pixels->store(0, 7);
  pixels->store(kFrameBufferSize - 1, 9);
  // Rows in the output are three pixels longer than the picture, as in a texture with padding, so
  // a mix-up of width and stride shows.
  constexpr int kStride = kScreenWidth + 3;
  constexpr std::uint32_t kUntouched = 0x12345678;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kStride) * kScreenHeight, kUntouched);

  pictureToArgb(*pixels, palette, out.data(), kStride);

  EXPECT_EQ(out[0], 0xFFFF0000u);
  // Pixel 1 was never stored and the palette entry it uses was never set: it comes out as opaque
  // black.
  EXPECT_EQ(out[1], 0xFF000000u);
  EXPECT_EQ(out[kScreenWidth], kUntouched);  // the row's padding
  // The start of the last row by stride, then its last column. With the width in place of the
  // stride this pixel would lie elsewhere.
  EXPECT_EQ(out[static_cast<std::size_t>(kStride) * (kScreenHeight - 1) + kScreenWidth - 1], 0xFF0000FFu);
}

TEST(PresentedPicture, FitsFourByThreeCentredInAnyArea) {
  struct Case {
    int width, height;
    // The proportions of one unit of the area: 1 and 1 for square pixels, 1 and 2 for cells twice
    // as high as wide.
    long long unitWidth, unitHeight;
    PictureRect expected;
  };
  // For 120 x 40 cells of 1:2, the height is worth 80 widths, and 80 * 4 / 3 = 106.67 rounds to
  // 107 columns. The 13 columns left over are halved downwards, so the picture starts at 6. For 40
  // x 40 the width is the limit: 40 * 3 / 4 = 30 widths, or 15 rows, which leaves 12 above.
  const Case cases[] = {
      {960, 720, 1, 1, {0, 0, 960, 720}},                                      // exactly 4:3
      {1280, 720, 1, 1, {160, 0, 960, 720}},                                   // wide: bars left and right
      {800, 800, 1, 1, {0, 100, 800, 600}},                                    // tall: bars above and below
      {1001, 750, 1, 1, {0, 0, 1000, 750}},                                    // one column left over
      {641, 480, 1, 1, {0, 0, 640, 480}},                                      // 640 x 480 rounds back
      {100, 74, 1, 1, {0, 0, 99, 74}},                                         // 98.67 rounds to 99
      {120, 40, 1, 2, {6, 0, 107, 40}},                                        // cells twice as high as wide
      {80, 24, 1, 2, {8, 0, 64, 24}},        {40, 40, 1, 2, {0, 12, 40, 15}},  // narrow terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitFourByThree(c.width, c.height, c.unitWidth, c.unitHeight), c.expected)
        << c.width << " x " << c.height << " units " << c.unitWidth << ":" << c.unitHeight;
  }
}

// The window opens at 960 x 720 where the desktop has room, else as large as fits, frame
// and panels included, and never beyond the screen.
TEST(PresentedPicture, TheWindowOpensInsideTheDesktopsUsableArea) {
  struct Case {
    const char* desktop;
    // Both in desktop coordinates, so a second screen does not start at 0. The usable part leaves
    // out panels and may be reported larger than the screen.
    PictureRect usable, screen;
    WindowFrame frame;
    PictureRect expected;
  };
  const Case cases[] = {
      {"800 x 600, no window manager", {0, 0, 800, 600}, {0, 0, 800, 600}, {}, {0, 0, 800, 600}},
      {"640 x 480", {0, 0, 640, 480}, {0, 0, 640, 480}, {}, {0, 0, 640, 480}},
      {"1920 x 1080, a panel of 32 on top", {0, 32, 1920, 1048}, {0, 0, 1920, 1080}, {}, {480, 196, 960, 720}},
      {"1366 x 768, a panel of 40 below, a frame",
       {0, 0, 1366, 728},
       {0, 0, 1366, 768},
       {4, 30, 4, 4},
       {220, 30, 925, 694}},
      {"a usable area larger than the screen", {0, 0, 2000, 2000}, {0, 0, 800, 600}, {}, {0, 0, 800, 600}},
      {"a second screen to the right", {1920, 0, 1024, 768}, {1920, 0, 1024, 768}, {}, {1952, 24, 960, 720}},
  };
  for (const Case& c : cases) {
    // The place is that of the picture inside its frame. With the 4, 30, 4, 4 frame, 728 - 34 =
    // 694 rows remain and 694 * 4 / 3 gives 925 columns. The framed width of 933 is centred in
    // 1366 at 216, and the left border of 4 makes it 220.
    const PictureRect place = windowPlace(c.usable, c.screen, 960, 720, c.frame);
    EXPECT_EQ(place, c.expected) << c.desktop;
    // Whole pixels cannot always be exactly 4:3: 925 * 3 - 694 * 4 = -1. Rounding the width by
    // half a pixel moves the difference by 1.5, within the limit of 3.
    EXPECT_LE(std::abs(place.width * 3 - place.height * 4), 3) << c.desktop << ": 4:3 to the pixel";
  }
}

TEST(TerminalPicturePlace, FitsTheCellsCentredUpToTheirUsefulSize) {
  struct Case {
    // The pixel size is that of the whole terminal, from which the shape of a cell follows; 0 x 0
    // means it is not known.
    int columns, rows, pixelWidth, pixelHeight;
    PictureRect expected;
  };
  // In the 10 x 16 case the height is 384 pixels, so 512 pixels of width are wanted: 51 columns,
  // starting at (80 - 51) / 2 = 14. The single cell shows the lower limit: 4:3 would give it less
  // than half a row, but a picture keeps at least one.
  const Case cases[] = {
      {80, 24, 0, 0, {8, 0, 64, 24}},              // cells taken as twice as high as wide
      {80, 24, 720, 432, {8, 0, 64, 24}},          // 9 x 18 pixel cells: the same
      {80, 24, 800, 384, {14, 0, 51, 24}},         // 10 x 16 pixel cells: fewer columns
      {40, 40, 0, 0, {0, 12, 40, 15}},             // narrow
      {300, 90, 0, 0, {70, 15, 160, 60}},          // no wider than 160 cells
      {200, 200, 1600, 1600, {33, 50, 133, 100}},  // square cells: no higher than 100
      {1, 1, 0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalPicturePlace(c.columns, c.rows, c.pixelWidth, c.pixelHeight), c.expected)
        << c.columns << " x " << c.rows << " cells of " << c.pixelWidth << " x " << c.pixelHeight << " pixels";
  }
}

// A terminal with 24-bit colour, as its terminfo description drives it.
const TerminalEnvironment kTrueColourXterm{"xterm-256color", "truecolor", true, TerminalPixels::kNone};
// Described once, on first use, and kept for the whole run, so the reference may be held by any
// fixture. The terminal description must be found, since the result is dereferenced unchecked.
const TerminalCapabilities& trueColourXterm() {
  static const TerminalCapabilities capabilities = *describeTerminal(kTrueColourXterm).capabilities;
  return capabilities;
}

TerminalPicture pictureOf(int width, int height, char32_t symbol) {
  // Column 2 and row 1, counted from 0; escape sequences count from 1, so its first cell is
  // addressed as row 2, column 3.
  TerminalPicture picture{2, 1, width, height, {}};
  picture.cells.assign(static_cast<std::size_t>(width) * height, TerminalCell{symbol, 0x102030, 0x405060});
  return picture;
}

TEST(TerminalUpdateText, SendsNothingWhenNothingChanged) {
  const TerminalPicture picture = pictureOf(5, 3, U'\u2580');
  EXPECT_EQ(terminalUpdateText(picture, picture, trueColourXterm()), "");
}

TEST(TerminalUpdateText, RewritesOnlyTheChangedCellsOfEachRow) {
  const TerminalPicture before = pictureOf(6, 3, U' ');
  TerminalPicture after = before;
  // Cells are stored row by row, six to a row: these are columns 2 and 4 of row 1. The unchanged
  // cell between them is written again as part of one run, and a colour is sent only where it
  // differs from the cell before.
  after.cells[1 * 6 + 2] = {U'\u2580', 0xFF0000, 0x405060};
  after.cells[1 * 6 + 4] = {U'\u2596', 0xFF0000, 0x0000FF};

  // Row 2 of the picture is screen row 3; its cells 3..5 start at screen column 5.
  EXPECT_EQ(terminalUpdateText(before, after, trueColourXterm()),
            "\x1b[3;5H"
            "\x1b[38;2;255;0;0m\x1b[48;2;64;80;96m\u2580"
            "\x1b[38;2;16;32;48m "
            "\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m\u2596");
}

TEST(TerminalUpdateText, RewritesEveryRowWhenThePictureMovedOrResized) {
  const TerminalPicture before = pictureOf(4, 2, U' ');
  TerminalPicture moved = before;
  moved.left = 3;
  // The colours are sent anew at the start of each row, even though they did not change.
  const std::string sameColours = "\x1b[38;2;16;32;48m\x1b[48;2;64;80;96m    ";
  EXPECT_EQ(terminalUpdateText(before, moved, trueColourXterm()),
            "\x1b[2;4H" + sameColours + "\x1b[3;4H" + sameColours);
  // An empty picture as the earlier state differs in size from any real one, so everything is
  // drawn.
  EXPECT_EQ(terminalUpdateText(TerminalPicture{}, before, trueColourXterm()),
            "\x1b[2;3H" + sameColours + "\x1b[3;3H" + sameColours);
}

// A presenter on a pseudo terminal. The order of the members matters: the presenter is built from
// the terminal's descriptor, so the terminal must be declared before it, which also makes it
// outlive the presenter. Likewise the clearing text is built from the capabilities declared before
// it.
class TerminalPresenterTest : public testing::Test {
 protected:
  std::unique_ptr<FrameBuffer> pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  PseudoTerminal terminal;
  TerminalPresenter presenter{terminal.fd(), kTrueColourXterm};
  // Far enough ahead that the pace between drawings never holds one back; tests about the pace use
  // their own times.
  SteadyClock::time_point later = SteadyClock::now() + std::chrono::hours(1);
  const TerminalCapabilities& xterm = trueColourXterm();
  const std::string clearing = xterm.resetAttributes + xterm.clearScreen;
};

TEST_F(TerminalPresenterTest, ShowsOnTheAlternateScreenAndRedrawsOnlyOnChange) {
  palette.set(0, {0, 0, 40});
  ASSERT_TRUE(presenter.show(*pixels, palette));
  // Reading the output also empties it, so the next read holds only what was written since.
  const std::string first = terminal.output();
  // A search backwards from position 0 can match only at the very start, so this asks whether the
  // text begins with the sequence.
  EXPECT_EQ(first.rfind(xterm.enterScreen + xterm.hideCursor, 0), 0u) << first;
  // The component 40 widens to 40 * 255 / 63 = 161.9, hence 162.
  EXPECT_NE(first.find("\x1b[48;2;0;0;162m"), std::string::npos) << "the picture in its colour";

  presenter.update(later);
  EXPECT_EQ(terminal.output(), "") << "nothing changed";

  // Only the palette changes here, not a single pixel, and that alone must cause a drawing.
  palette.set(0, {63, 0, 0});
  presenter.update(later + std::chrono::seconds(1));
  const std::string recoloured = terminal.output();
  EXPECT_NE(recoloured.find("\x1b[48;2;255;0;0m"), std::string::npos) << recoloured;
  EXPECT_EQ(recoloured.find(xterm.clearScreen), std::string::npos) << "same size: no clearing";

  presenter.restore();
  EXPECT_EQ(terminal.output(), xterm.resetAttributes + xterm.showCursor + xterm.leaveScreen);
  presenter.update(later + std::chrono::seconds(2));
  EXPECT_EQ(terminal.output(), "") << "nothing after restore";
}

TEST_F(TerminalPresenterTest, RefitsThePictureWhenTheTerminalIsResized) {
  ASSERT_TRUE(presenter.show(*pixels, palette));
  // Throws away the first drawing, so that only the redrawing is looked at below.
  terminal.output();
  terminal.resize(40, 10);
  presenter.update(later);
  const std::string redrawn = terminal.output();
  // 10 rows of cells twice as high as wide: 27 columns, centred from column 7.
  EXPECT_EQ(redrawn.rfind(clearing + "\x1b[1;7H", 0), 0u) << redrawn;
  EXPECT_NE(redrawn.find("\x1b[10;7H"), std::string::npos) << redrawn;
  presenter.restore();
}

// The display's thread asks the program for a new picture when a drawing is due
// (nextDrawing) and sleeps until the presenter wants to be called again: a drawing owed
// whatever the picture must bring it back, and nothing owed must let it sleep.
TEST_F(TerminalPresenterTest, DrawsAtItsPaceAndWantsCallsOfItsOwnOnlyForADrawingOwed) {
  const SteadyClock::time_point shown = SteadyClock::now();
  ASSERT_TRUE(presenter.show(*pixels, palette));
  terminal.output();
  palette.set(1, {63, 0, 0});
  // The whole picture changes, so a drawing that is held back cannot be mistaken for one with
  // nothing to draw.
  for (int offset = 0; offset < kFrameBufferSize; ++offset) pixels->store(offset, 1);
  // A changed picture alone does not make the presenter ask for a call, even when it is too soon
  // to draw it: nextDrawing tells the program when to come with a picture.
  EXPECT_EQ(presenter.update(shown), SteadyClock::time_point::max());
  EXPECT_GT(presenter.nextDrawing(), shown) << "too soon after the first drawing";
  EXPECT_EQ(terminal.output(), "");
  const SteadyClock::time_point due = presenter.nextDrawing();
  EXPECT_EQ(presenter.update(due), SteadyClock::time_point::max());
  EXPECT_NE(terminal.output(), "") << "the change drawn";
  EXPECT_GT(presenter.nextDrawing(), due);
  presenter.redrawWhole();
  // The time has not moved since the last drawing, so the redrawing cannot happen yet. Unlike a
  // changed picture it is owed by the presenter itself, which therefore names the time for the
  // next call.
  const SteadyClock::time_point owed = presenter.update(due);
  EXPECT_EQ(owed, presenter.nextDrawing()) << "the drawing owed, at the pace";
  presenter.update(owed);
  EXPECT_EQ(terminal.output().rfind(clearing, 0), 0u) << "drawn whole, after clearing";
  EXPECT_EQ(presenter.update(presenter.nextDrawing()), SteadyClock::time_point::max());
  presenter.restore();
}

TEST_F(TerminalPresenterTest, ATerminalThatReportsNoSizeIsEightyByTwentyFour) {
  // A size of 0 x 0 is what a terminal reports when it has none to tell.
  terminal.resize(0, 0);
  ASSERT_TRUE(presenter.show(*pixels, palette));
  const std::string drawn = terminal.output();
  // 64 x 24 cells from column 9: rows 1 to 24 begin there, and none below.
  EXPECT_NE(drawn.find("\x1b[1;9H"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("\x1b[24;9H"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("\x1b[25;"), std::string::npos) << drawn;
  presenter.restore();
}

TEST_F(TerminalPresenterTest, WritesTheDisplaysTextAsCharactersInTheirColour) {
  terminal.resize(80, 24);
  palette.set(255, {63, 62, 63});
  // Rows and columns of the text count from 1, and 255 is a palette index, not a colour. An empty
  // result leaves the cell to the picture.
  presenter.showTextOf([](int row, int column) -> std::optional<DrawnCharacter> {
    if (row != 1 || column > 4) return std::nullopt;
    return DrawnCharacter{static_cast<unsigned char>(" 42 "[column - 1]), 255};
  });
  ASSERT_TRUE(presenter.show(*pixels, palette));
  const std::string drawn = terminal.output();
  // The text's characters stand in one run with a single pair of colours. Component 62 widens to
  // 251, which tells green from its neighbours.
  EXPECT_NE(drawn.find("\x1b[38;2;255;251;255m\x1b[48;2;0;0;0m 42 "), std::string::npos) << drawn;
  presenter.restore();
}

// On 40 x 12 the picture is 32 cells wide: text of 40 columns that comes later widens it,
// and the wider picture is drawn whole, text and all; then, unchanged, not again.
TEST_F(TerminalPresenterTest, TextWiderThanThePictureThatComesLaterIsDrawnWithThePictureWidened) {
  // Twelve rows are worth 24 columns, and 24 * 4 / 3 = 32, so the picture starts at column (40 -
  // 32) / 2 = 4, sent as 5.
  terminal.resize(40, 12);
  bool reportShown = false;
  const std::string report = "Division by zero in module ORBITALS at a";
  presenter.showTextOf([&](int row, int column) -> std::optional<DrawnCharacter> {
    if (!reportShown || row != 2) return std::nullopt;
    // The index stays in range because the report has exactly 40 characters, as many as the
    // terminal has columns.
    return DrawnCharacter{static_cast<unsigned char>(report[static_cast<std::size_t>(column - 1)]), 255};
  });
  ASSERT_TRUE(presenter.show(*pixels, palette));
  EXPECT_NE(terminal.output().find("\x1b[1;5H"), std::string::npos) << "the picture from column 4";

  reportShown = true;
  palette.set(1, {63, 63, 63});
  // Text alone is not noticed: the presenter looks at the pixels and the palette, so the report
  // has to change one of them to be drawn.
  pixels->store(0, 1);  // the report's pixels, as far as the presenter can tell
  presenter.update(later);
  const std::string widened = terminal.output();
  EXPECT_EQ(widened.rfind(clearing, 0), 0u) << widened;
  EXPECT_NE(widened.find(report), std::string::npos) << widened;
  EXPECT_NE(widened.find("\x1b[12;1H"), std::string::npos) << "the last row drawn too, from column 0";

  presenter.update(later + std::chrono::seconds(1));
  EXPECT_EQ(terminal.output(), "") << "nothing changed";
  presenter.restore();
}

TEST_F(TerminalPresenterTest, GivesTheScreenBackWhileSuspendedAndDrawsItWholeOnResuming) {
  ASSERT_TRUE(presenter.show(*pixels, palette));
  terminal.output();
  presenter.suspend();
  EXPECT_EQ(terminal.output(), xterm.resetAttributes + xterm.showCursor + xterm.leaveScreen);
  // Changed while the screen is given back: nothing may be written now, but the change must be
  // there after resuming.
  palette.set(0, {63, 0, 0});
  EXPECT_EQ(presenter.update(later), SteadyClock::time_point::max());
  EXPECT_EQ(terminal.output(), "") << "nothing drawn while suspended";

  presenter.resume();
  presenter.update(later + std::chrono::seconds(1));
  const std::string drawn = terminal.output();
  EXPECT_EQ(drawn.rfind(xterm.enterScreen + xterm.hideCursor + clearing, 0), 0u) << drawn;
  EXPECT_NE(drawn.find("\x1b[48;2;255;0;0m"), std::string::npos) << "the change drawn";

  presenter.resume();  // a stop it was not told of: drawn whole, on the screen it is on
  presenter.update(later + std::chrono::seconds(2));
  // Only clearing and no second switch to the alternate screen, since the presenter still counts
  // itself as on it.
  EXPECT_EQ(terminal.output().rfind(clearing, 0), 0u);
  presenter.restore();
  EXPECT_EQ(terminal.output(), xterm.resetAttributes + xterm.showCursor + xterm.leaveScreen);
}

// Starts from all zeros, so a failed query yields a defined mode along with the failure.
termios modeOf(int fd) {
  termios mode{};
  EXPECT_EQ(tcgetattr(fd, &mode), 0);
  return mode;
}

bool echoes(int fd) { return (modeOf(fd).c_lflag & ECHO) != 0; }

// A terminal that is not the keyboard (standard input redirected) echoes what is typed on it:
// not over the picture, and its echo is back whenever the terminal is given back.
TEST_F(TerminalPresenterTest, TurnsTheEchoOffWhileShownAndBackWheneverTheTerminalIsGivenBack) {
  const termios before = modeOf(terminal.fd());
  // A precondition: only a terminal that echoes at the start can show the echo being turned off
  // and back on.
  ASSERT_TRUE(echoes(terminal.fd()));
  ASSERT_TRUE(presenter.show(*pixels, palette));
  EXPECT_FALSE(echoes(terminal.fd()));
  terminal.type("typed");
  EXPECT_EQ(terminal.output().find("typed"), std::string::npos) << "not echoed";

  presenter.suspend();
  EXPECT_TRUE(echoes(terminal.fd())) << "stopped";
  presenter.resume();
  EXPECT_FALSE(echoes(terminal.fd()));
  termios shellsMode = modeOf(terminal.fd());
  shellsMode.c_lflag |= ECHO;  // a stop it was not told of, and the shell's own mode meanwhile
  tcsetattr(terminal.fd(), TCSANOW, &shellsMode);
  presenter.resume();
  EXPECT_FALSE(echoes(terminal.fd()));

  presenter.restore();
  const termios after = modeOf(terminal.fd());
  // Compared with the mode from before the first show, not with the one met when resuming.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

// Typed at the picture, not for the shell, which would run the line as a command.
TEST_F(TerminalPresenterTest, DiscardsWhatWasTypedThereWheneverTheTerminalIsGivenBack) {
  ASSERT_TRUE(presenter.show(*pixels, palette));
  terminal.type("ls\r");
  // Typed bytes take a moment to arrive. Without this wait they could come in after the discarding
  // and be counted as left over.
  terminal.waitForTyped();
  // The two letters and the end of the line; it proves that there was something to discard.
  ASSERT_EQ(terminal.pendingInput(), 3);
  presenter.suspend();
  EXPECT_EQ(terminal.pendingInput(), 0) << "stopped";
  presenter.resume();
  terminal.type("rm x\r");
  terminal.waitForTyped();
  presenter.restore();
  EXPECT_EQ(terminal.pendingInput(), 0) << "ended";
}

// The keyboard's own terminal is in raw mode, its echo off, before the picture is shown; the
// keyboard gives its mode back itself, after the picture, and its keys are its own.
TEST_F(TerminalPresenterTest, LeavesTheModeAndInputOfATerminalThatDoesNotEchoAsTheyAre) {
  termios raw = modeOf(terminal.fd());
  // Raw mode switches the echo off, which is how the presenter knows that the terminal's mode and
  // input belong to someone else.
  cfmakeraw(&raw);
  tcsetattr(terminal.fd(), TCSANOW, &raw);
  ASSERT_TRUE(presenter.show(*pixels, palette));
  terminal.type("a");
  terminal.waitForTyped();
  presenter.suspend();
  presenter.resume();
  presenter.restore();
  EXPECT_EQ(modeOf(terminal.fd()).c_lflag, raw.c_lflag);
  // The typed 'a' survived suspending, resuming and restoring, where an echoing terminal would
  // have lost it.
  EXPECT_EQ(terminal.pendingInput(), 1);
}

TEST(TerminalPresenter, ATerminalThatCannotShowThePictureIsToldWhyAndLeftAlone) {
  PseudoTerminal terminal;
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  TerminalPresenter presenter(terminal.fd(), TerminalEnvironment{"vt100", "", true, TerminalPixels::kNone});
  EXPECT_FALSE(presenter.show(*pixels, palette));
  EXPECT_EQ(presenter.problem(), "the terminal type 'vt100' shows no colours");
  // Restoring after a failed show must not send the sequences that leave the alternate screen,
  // since it was never entered.
  presenter.restore();
  EXPECT_EQ(terminal.output(), "");
}

TEST(TerminalPresenter, FailsWhenTheOutputIsNoTerminal) {
  Pipe pipe;
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  TerminalPresenter presenter(pipe.writeEnd(), kTrueColourXterm);
  EXPECT_FALSE(presenter.show(*pixels, palette));
  presenter.restore();
  EXPECT_EQ(pipe.received(), "") << "nothing was written";
}

TEST(SdlWindowPresenter, PutsKeyDownsIntoTheKeyBufferAndNotesTheWindowClosed) {
  // The dummy driver opens a window without any desktop. The variable has to be set before the
  // presenter starts SDL's video.
  ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  KeyBuffer keys;
  SdlWindowPresenter presenter(keys);
  ASSERT_TRUE(presenter.show(*pixels, palette)) << SDL_GetError();

  SDL_Event event{};
  // The release of B goes into the queue ahead of the press of A, so if releases counted, B would
  // be the first keystroke taken.
  event.type = SDL_KEYUP;
  event.key.keysym.scancode = SDL_SCANCODE_B;
  SDL_PushEvent(&event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&event);
  presenter.update(SteadyClock::now());
  EXPECT_EQ(keys.take(), (PcKeystroke{'a', 0x1E}));
  EXPECT_EQ(keys.take(), std::nullopt);
  EXPECT_FALSE(presenter.closeRequested());

  // The same event object can be used again, as SDL_PushEvent copies it into the queue.
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  presenter.update(SteadyClock::now());
  EXPECT_TRUE(presenter.closeRequested());
  presenter.restore();
  // Restoring also shuts down SDL's video part, so the next test starts it afresh with its own
  // driver.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(SdlWindowPresenter, AltEnterTogglesFullScreenAndIsNoKey) {
  ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  KeyBuffer keys;
  SdlWindowPresenter presenter(keys);
  ASSERT_TRUE(presenter.show(*pixels, palette)) << SDL_GetError();
  ASSERT_FALSE(presenter.fullScreen());

  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.scancode = SDL_SCANCODE_RETURN;
  event.key.keysym.sym = SDLK_RETURN;
  event.key.keysym.mod = KMOD_LALT;
  SDL_PushEvent(&event);
  presenter.update(SteadyClock::now());
  EXPECT_TRUE(presenter.fullScreen());
  event.key.repeat = 1;  // held down: no toggling back and forth
  SDL_PushEvent(&event);
  presenter.update(SteadyClock::now());
  EXPECT_TRUE(presenter.fullScreen());
  // A new press of the keys, not a repeat, so it toggles back to the window.
  event.key.repeat = 0;
  SDL_PushEvent(&event);
  presenter.update(SteadyClock::now());
  EXPECT_FALSE(presenter.fullScreen());
  // None of the three events reached the buffer, neither the presses that toggled nor the repeat
  // that did nothing.
  EXPECT_EQ(keys.take(), std::nullopt);
  presenter.restore();
}

// The surroundings a presenter finds, and where it must end up showing. A null variable is removed
// for the test, which differs from setting it to an empty text.
struct FallbackCase {
  const char* name;
  const char* videoDriver;  // SDL_VIDEODRIVER, nullptr: not set
  const char* display;      // DISPLAY, nullptr: not set
  bool outputIsTerminal;
  FallbackPresenter::Showing expected;
};

using Showing = FallbackPresenter::Showing;
const FallbackCase kFallbackCases[] = {
    {"WindowWhereOneOpens", "dummy", nullptr, true, Showing::kWindow},
    {"TerminalWhenNoWindowOpens", "no-such-driver", nullptr, true, Showing::kTerminal},
    // Without SDL_VIDEODRIVER, SDL would open an invisible window where no X server answers.
    {"TerminalWithoutDesktop", nullptr, nullptr, true, Showing::kTerminal},
    {"TerminalWhereTheDesktopDoesNotAnswer", nullptr, ":9999", true, Showing::kTerminal},
    {"NothingWithNeitherWindowNorTerminal", "no-such-driver", nullptr, false, Showing::kNothing},
};

// Runs the choice between window, terminal and nothing once for each row of the table.
class FallbackPresenterTest : public testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackPresenterTest, ShowsWhereItCanAndGivesTheTerminalBack) {
  const FallbackCase& c = GetParam();
  if (c.display != nullptr && access("/dev/dri", F_OK) == 0) GTEST_SKIP() << "SDL could show on the graphics device";
  ScopedVariable driver("SDL_VIDEODRIVER", c.videoDriver);
  ScopedVariable x11("DISPLAY", c.display);
  // Removed in all cases, or the desktop session the tests are run from could supply a window
  // where none is expected.
  ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  KeyBuffer keys;
  PseudoTerminal terminal;
  Pipe pipe;
  // A pipe's write end stands for output that is no terminal. The pseudo terminal exists in every
  // case, so the checks below can also show that nothing was written to it.
  FallbackPresenter presenter(keys, c.outputIsTerminal ? terminal.fd() : pipe.writeEnd(), kTrueColourXterm);

  EXPECT_EQ(presenter.show(*pixels, palette), c.expected != Showing::kNothing);
  EXPECT_EQ(presenter.showing(), c.expected);
  const bool onTerminal = c.expected == Showing::kTerminal;
  // The sequence that enters xterm's alternate screen. Reading the output here also empties it, so
  // the comparison after restore sees only the text of giving the screen back.
  EXPECT_EQ(terminal.output().find("\x1b[?1049h") != std::string::npos, onTerminal);
  presenter.restore();
  EXPECT_EQ(presenter.showing(), Showing::kNothing);
  const TerminalCapabilities& xterm = trueColourXterm();
  EXPECT_EQ(terminal.output(), onTerminal ? xterm.resetAttributes + xterm.showCursor + xterm.leaveScreen : "");
  // Holds in every case, so a failed attempt at a window must not leave SDL's video running
  // either.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

INSTANTIATE_TEST_SUITE_P(Places, FallbackPresenterTest, testing::ValuesIn(kFallbackCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace

}  // namespace orbitals
