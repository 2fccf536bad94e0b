// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace orbitals {

class Display;

// The number form the program shows: sign position, at most seven significant
// digits, plain or exponent layout. A pure function.
std::string formatSingle(float value);

// What printNumberLine prints before the line end: formatSingle(value) and one blank.
std::string printedNumberText(float value);

// Prints formatSingle(value), one blank and a line end through the display.
void printNumberLine(Display& display, float value);

}  // namespace orbitals
