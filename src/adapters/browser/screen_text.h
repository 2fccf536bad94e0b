// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "machine/display.h"

namespace orbitals {

// The text the screen shows, as the page's words repeat it: the characters of the text rows
// from the top, a row's end (unless the text wrapped there) and runs of blanks each one
// blank, none at either end.
std::string screenText(const Display& display);

}  // namespace orbitals
