// SPDX-License-Identifier: MIT
#include "adapters/browser/screen_text.h"

#include <optional>

namespace orbitals {

std::string screenText(const Display& display) {
  std::string text;
  bool blankOwed = false;
  for (int row = 1; row <= kTextRows; ++row) {
    bool blankCell = true;
    for (int column = 1; column <= kTextColumns; ++column) {
      const std::optional<DrawnCharacter> drawn = display.characterAt(row, column);
      // Code page 437's letters beyond ASCII do not occur in the program's text.
      blankCell = !drawn || drawn->code <= ' ' || drawn->code > '~';
      if (blankCell) {
        blankOwed = !text.empty();
        continue;
      }
      if (blankOwed) text += ' ';
      blankOwed = false;
      text += static_cast<char>(drawn->code);
    }
    // A row full to its last column goes on in the next one, as the text wrapped there.
    if (blankCell) blankOwed = !text.empty();
  }
  return text;
}

}  // namespace orbitals
