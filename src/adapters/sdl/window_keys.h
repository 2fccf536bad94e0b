// SPDX-License-Identifier: MIT
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/pc_keyboard.h"

namespace orbitals {

// The keystroke a PC BIOS with a US keyboard layout stores for a key pressed in the window:
// the key by its position (SDL scan code) as the PC key at that place, with SDL's modifiers
// (see biosKeystroke). Keys that store nothing (the modifiers alone, keys the PC keyboard
// does not have, Alt with keypad digits, Pause without Ctrl, ...) give nothing.
std::optional<PcKeystroke> translateWindowKey(SDL_Scancode key, Uint16 modifiers);

// The same for a window's keyboard event: a key going down or repeating gives its keystroke,
// a key going up nothing.
std::optional<PcKeystroke> translateWindowKey(const SDL_KeyboardEvent& event);

}  // namespace orbitals
