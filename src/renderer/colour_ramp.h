// SPDX-License-Identifier: MIT
#pragma once

#include <array>

#include "machine/palette.h"

// Black through blue to near white; entry 50 is the dark-blue background.
std::array<PaletteEntry, kPaletteSize> buildColourRamp();
