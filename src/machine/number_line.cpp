// SPDX-License-Identifier: MIT
// Kept apart from the number form so that users of formatSingle alone do not
// need the display.
#include "machine/display.h"
#include "machine/number_text.h"

namespace orbitals {

void printNumberLine(Display& display, float value) {
  const std::string text = printedNumberText(value);
  display.ensureRoom(static_cast<int>(text.size()));
  display.writeText(text);
  display.endLine();
}

}  // namespace orbitals
