// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbitals {

// How a terminal can show colours: by their 24-bit value, or by index into its palette.
enum class TerminalColours { kDirect, kIndexed256, kIndexed16, kIndexed8 };
// Which characters can draw the picture: block and quadrant symbols; the half blocks of
// the PC character set alone (the Linux console's fonts); or only blanks on coloured
// backgrounds, for a locale whose character set has no block symbols.
enum class TerminalSymbols { kBlocksAndQuadrants, kHalfBlocks, kSpaces };
// A way of showing true pixels, when the terminal has one. (Kitty's protocol is left out:
// sent anew at every redraw, its images would pile up in the terminal.)
enum class TerminalPixels { kNone, kSixel };

// What the program is told about the terminal around it.
struct TerminalEnvironment {
  std::string term;        // TERM: the name of its terminfo description
  std::string colourTerm;  // COLORTERM: "truecolor" or "24bit" where 24-bit colour works
  bool utf8 = false;       // the locale's character set is UTF-8
  TerminalPixels pixels = TerminalPixels::kNone;
};

// This process's TERM and COLORTERM, the character set of its locale (as set by
// setlocale(LC_CTYPE, "")), and whether chafa recognises a terminal with sixels from the
// environment.
TerminalEnvironment environmentOfThisProcess();

// The control sequences and abilities of one terminal, from its terminfo description.
// Its key strings are not taken: terminfo gives them for the keypad-transmit mode, which
// the program leaves off, and TerminalKeyDecoder knows the forms of both modes.
struct TerminalCapabilities {
  std::string enterScreen;      // smcup: to the alternate screen ("" when the terminal has none)
  std::string leaveScreen;      // rmcup; clear where the terminal has no alternate screen
  std::string hideCursor;       // civis
  std::string showCursor;       // cnorm
  std::string resetAttributes;  // sgr0
  std::string clearScreen;      // clear
  std::string cursorAddress;    // cup, its parameters not filled in
  TerminalColours colours = TerminalColours::kIndexed8;
  std::vector<std::string> indexedForeground;  // setaf for each index, when the colours are indexed
  std::vector<std::string> indexedBackground;  // setab
  TerminalSymbols symbols = TerminalSymbols::kSpaces;
  TerminalPixels pixels = TerminalPixels::kNone;

  // The sequence that puts the cursor on row, column, counted from 0.
  std::string moveCursor(int row, int column) const;
  // SGR for a foreground or background colour: 0xRRGGBB with direct colours, an index otherwise.
  std::string foreground(int colour) const;
  std::string background(int colour) const;
  // The colour as foreground() and background() take it for 0xRRGGBB: itself with direct
  // colours, else nearestIndexedColour's index.
  int colourFor(std::int32_t rgb) const;
};

// The colour of index 0..255 in xterm's usual palette, 0xRRGGBB: the 16 colours, the
// 6 x 6 x 6 cube (16 + 36 r + 6 g + b), 24 greys from 232 on.
std::int32_t indexedColour256(int index);

// The index of the colour of that palette nearest by sight (DIN99d) to 0xRRGGBB, among those
// a terminal of indexed `colours` shows: the first 8 or 16, or in 256 colours one of the 240
// above the first 16, which users often change. The text and the picture take the same one.
int nearestIndexedColour(std::int32_t rgb, TerminalColours colours);

// The terminal's capabilities, or why it cannot show the picture: a sentence for the user.
struct TerminalDescription {
  std::optional<TerminalCapabilities> capabilities;
  std::string problem;
};

// Reads the terminfo description that `environment.term` names; for a terminal of today
// that takes xterm's sequences (kitty, foot, alacritty, wezterm, ghostty and the like)
// whose own description is missing, xterm's. A terminal that cannot place its cursor or
// shows no colours cannot show the picture; neither can another one whose description
// is missing.
TerminalDescription describeTerminal(const TerminalEnvironment& environment);

}  // namespace orbitals
