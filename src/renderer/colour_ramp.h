// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "machine/palette.h"

namespace orbitals {

// Black through blue to near white; entry 50 is the dark-blue background.
std::array<PaletteEntry, kPaletteSize> buildColourRamp();

}  // namespace orbitals
