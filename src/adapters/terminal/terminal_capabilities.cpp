// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_capabilities.h"

#include <chafa.h>
#include <langinfo.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

// Last: term.h defines a macro for every capability's name.
#include <curses.h>
#include <term.h>

#include "adapters/terminal/colour_by_sight.h"

// Reads a terminal's terminfo description through curses and turns it into the control sequences,
// colour mode and symbols used to draw on it; also maps 24-bit colours to palette indices.
// describeTerminal loads a description with setUpDescription, and the capability helpers then read
// it from curses' global state, so those queries must come after the set-up and before
// del_curterm. Their results are copied into strings, and the palette sequences are filled in once
// for each index. The same nearest-colour search serves colourFor, whose result foreground() and
// background() accept.
extern char** environ;

namespace orbitals {

namespace {

constexpr int kDirectColourCount = 1 << 24;

std::string environmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // A variable that is unset and one that is empty look the same to callers.
  return value != nullptr ? value : "";
}

// A string capability of the description set up last; "" when it has none.
std::string stringCapability(const char* name) {
  const char* value = tigetstr(name);
  // terminfo answers -1 cast to a pointer for a name that is no string capability; making a string
  // from it would read an invalid address.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

// tigetflag gives -1 for a name that is no flag, which a plain truth test would take for yes.
bool flagCapability(const char* name) { return tigetflag(name) > 0; }

// tiparm's result lives in a buffer of its own until the next call.
std::string filledIn(const std::string& capability, int first, int second = 0) {
  // A capability with one parameter, such as setaf, ignores the second; cup takes row and column.
  const char* text = tiparm(capability.c_str(), first, second);
  return text != nullptr ? text : "";
}

int red(std::int32_t rgb) { return rgb >> 16 & 0xFF; }
int green(std::int32_t rgb) { return rgb >> 8 & 0xFF; }
int blue(std::int32_t rgb) { return rgb & 0xFF; }

// xterm's default colours for the indices 0 to 15.
constexpr std::int32_t kSixteenColours[16] = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Selector 38 sets the foreground and 48 the background: 38 with 0xFF8000 gives ESC
// [38;2;255;128;0m.
std::string directColour(int selector, int rgb) {
  return "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(red(rgb)) + ';' + std::to_string(green(rgb)) +
         ';' + std::to_string(blue(rgb)) + 'm';
}

TerminalDescription cannotShow(const std::string& problem) { return {std::nullopt, problem}; }

// Terminals of today that take xterm's sequences, by the first word of their TERM (kitty's
// is xterm-kitty, ghostty's xterm-ghostty): a system may lack their own descriptions, which
// come with the terminals or in an extra package.
bool takesXtermsSequences(std::string_view name) {
  static constexpr std::string_view kFamilies[] = {"xterm",   "kitty",   "foot",   "alacritty", "wezterm",
                                                   "ghostty", "contour", "rio",    "st",        "konsole",
                                                   "vte",     "gnome",   "iterm2", "mintty"};
  // Without a hyphen find gives npos, and substr keeps the whole name. The whole word must match,
  // so "st-256color" is taken but "stterm" is not.
  const std::string_view family = name.substr(0, name.find('-'));
  for (const std::string_view known : kFamilies)
    if (family == known) return true;
  return false;
}

// Sets up the description of `name`, or for a terminal that takes xterm's sequences and is
// missing, xterm's own.
bool setUpDescription(const std::string& name) {
  int status = 0;
  // With a status pointer setupterm returns an error; with a null one it would print a message and
  // end the process.
  if (setupterm(name.c_str(), -1, &status) == OK) return true;
  if (!takesXtermsSequences(name)) return false;
  // The description with 256 colours is tried first, as the first one found wins.
  for (const char* standIn : {"xterm-256color", "xterm"})
    if (setupterm(standIn, -1, &status) == OK) return true;
  return false;
}

}  // namespace

// Index 16 + 36 r + 6 g + b of the 6 x 6 x 6 cube, then 24 greys from 232 on.
std::int32_t indexedColour256(int index) {
  static constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  if (index < 16) return kSixteenColours[index];
  if (index >= 232) {
    // 232 gives 8 (0x080808) and 255 gives 238 (0xEEEEEE).
    const int grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  const int cube = index - 16;
  // Index 67 is cube 51: r = 1, g = 8 % 6 = 2, b = 3, which gives 95, 135, 175 or 0x5F87AF.
  return kCubeLevels[cube / 36] << 16 | kCubeLevels[cube / 6 % 6] << 8 | kCubeLevels[cube % 6];
}

int nearestIndexedColour(std::int32_t rgb, TerminalColours colours) {
  // Converted once, at the first call, so that a search converts only the colour asked for.
  static const std::array<Din99d, 256> kPaletteBySight = [] {
    std::array<Din99d, 256> palette;
    for (int index = 0; index < 256; ++index)
      palette[static_cast<std::size_t>(index)] = din99dOf(indexedColour256(index));
    return palette;
  }();
  std::size_t first = 0;
  std::size_t end = 8;
  if (colours == TerminalColours::kIndexed256) {
    first = 16;
    end = 256;
  } else if (colours == TerminalColours::kIndexed16) {
    end = 16;
  }
  const Din99d colour = din99dOf(rgb);
  std::size_t nearest = first;
  for (std::size_t index = first + 1; index < end; ++index) {
    // Squared distances order colours as the distances themselves do, without a root. On a tie the
    // lower index stays.
    if (squaredDistance(colour, kPaletteBySight[index]) < squaredDistance(colour, kPaletteBySight[nearest]))
      nearest = index;
  }
  return static_cast<int>(nearest);
}

TerminalEnvironment environmentOfThisProcess() {
  TerminalEnvironment environment;
  environment.term = environmentVariable("TERM");
  environment.colourTerm = environmentVariable("COLORTERM");
  // Any other character set, including that of the plain "C" locale, leads describeTerminal to
  // blanks only.
  environment.utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  ChafaTermInfo* detected = chafa_term_db_detect(chafa_term_db_get_default(), environ);
  if (chafa_term_info_have_seq(detected, CHAFA_TERM_SEQ_BEGIN_SIXELS)) environment.pixels = TerminalPixels::kSixel;
  // The detected information is a reference this function owns, so it is released here.
  chafa_term_info_unref(detected);
  return environment;
}

std::string TerminalCapabilities::moveCursor(int row, int column) const { return filledIn(cursorAddress, row, column); }

std::string TerminalCapabilities::foreground(int colour) const {
  if (colours == TerminalColours::kDirect) return directColour(38, colour);
  // Only indices below the table's size are valid, 8, 16 or 256; at() throws std::out_of_range for
  // others, a negative one included, as it becomes a huge size.
  return indexedForeground.at(static_cast<std::size_t>(colour));
}

std::string TerminalCapabilities::background(int colour) const {
  if (colours == TerminalColours::kDirect) return directColour(48, colour);
  return indexedBackground.at(static_cast<std::size_t>(colour));
}

int TerminalCapabilities::colourFor(std::int32_t rgb) const {
  return colours == TerminalColours::kDirect ? rgb : nearestIndexedColour(rgb, colours);
}

TerminalDescription describeTerminal(const TerminalEnvironment& environment) {
  const std::string& name = environment.term;
  if (name.empty()) return cannotShow("TERM is not set, so the terminal's type is unknown");
  if (!setUpDescription(name)) {
    return cannotShow("the terminal type '" + name + "' is not in the terminal database (terminfo)");
  }

  TerminalCapabilities capabilities;
  capabilities.enterScreen = stringCapability("smcup");
  capabilities.leaveScreen = stringCapability("rmcup");
  capabilities.hideCursor = stringCapability("civis");
  capabilities.showCursor = stringCapability("cnorm");
  capabilities.resetAttributes = stringCapability("sgr0");
  capabilities.clearScreen = stringCapability("clear");
  capabilities.cursorAddress = stringCapability("cup");
  // Negative when the description gives no number, which the test for fewer than 8 colours below
  // also catches.
  const int colourCount = tigetnum("colors");
  // Any one of these signs is enough, and it outranks the palette: with COLORTERM "truecolor" a
  // description of 8 colours still gives direct colour, and setaf and setab may be missing.
  const bool direct = environment.colourTerm == "truecolor" || environment.colourTerm == "24bit" ||
                      flagCapability("RGB") || flagCapability("Tc") || colourCount >= kDirectColourCount;
  const std::string setForeground = stringCapability("setaf");
  const std::string setBackground = stringCapability("setab");
  // Frees the loaded description ahead of the early returns below, so that each of them leaves
  // nothing behind.
  del_curterm(cur_term);

  if (capabilities.cursorAddress.empty() || capabilities.clearScreen.empty()) {
    return cannotShow("the terminal type '" + name + "' cannot place its cursor");
  }
  // Without a screen of its own, the picture is drawn over the text and must go at the end.
  if (capabilities.leaveScreen.empty()) capabilities.leaveScreen = capabilities.clearScreen;
  // Stays 0 with direct colours, so both tables stay empty.
  int indexedCount = 0;
  if (direct) {
    capabilities.colours = TerminalColours::kDirect;
  } else if (setForeground.empty() || setBackground.empty() || colourCount < 8) {
    return cannotShow("the terminal type '" + name + "' shows no colours");
  } else {
    capabilities.colours = colourCount >= 256  ? TerminalColours::kIndexed256
                           : colourCount >= 16 ? TerminalColours::kIndexed16
                                               : TerminalColours::kIndexed8;
    // Counts between the steps round down: 88 colours are used as 16. It must agree with the mode
    // chosen above, since nearestIndexedColour's range follows the mode and its result indexes
    // these tables.
    indexedCount = colourCount >= 256 ? 256 : colourCount >= 16 ? 16 : 8;
  }
  for (int index = 0; index < indexedCount; ++index) {
    capabilities.indexedForeground.push_back(filledIn(setForeground, index));
    capabilities.indexedBackground.push_back(filledIn(setBackground, index));
  }
  // The character set is tested first, so a Linux console without UTF-8 gets blanks, not half
  // blocks. The prefix test also takes names such as "linux-16color".
  capabilities.symbols = !environment.utf8             ? TerminalSymbols::kSpaces
                         : name.rfind("linux", 0) == 0 ? TerminalSymbols::kHalfBlocks
                                                       : TerminalSymbols::kBlocksAndQuadrants;
  capabilities.pixels = environment.pixels;
  return {capabilities, ""};
}

}  // namespace orbitals
