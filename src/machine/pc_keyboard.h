// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "machine/key_buffer.h"

namespace orbitals {

// A key of the PC's US keyboard by its place, whatever it types: its scan code (set 1), and
// for the enhanced keyboard's keys that send E0h first, 80h plus the code behind it. The
// window and the terminal both translate into these.
// Laid out as the scan codes run, a row for each run.
// clang-format off
enum class PcKey : std::uint8_t {
  kEscape = 0x01,
  k1 = 0x02, k2, k3, k4, k5, k6, k7, k8, k9, k0,
  kMinus = 0x0C, kEquals, kBackspace, kTab,
  kQ = 0x10, kW, kE, kR, kT, kY, kU, kI, kO, kP,
  kLeftBracket = 0x1A, kRightBracket, kEnter,
  kA = 0x1E, kS, kD, kF, kG, kH, kJ, kK, kL,
  kSemicolon = 0x27, kApostrophe, kGrave,
  kBackslash = 0x2B,
  kZ = 0x2C, kX, kC, kV, kB, kN, kM,
  kComma = 0x33, kPeriod, kSlash,
  kKeypadMultiply = 0x37,
  kSpace = 0x39,
  kF1 = 0x3B, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kKeypad7 = 0x47, kKeypad8, kKeypad9, kKeypadMinus, kKeypad4, kKeypad5, kKeypad6, kKeypadPlus,
  kKeypad1 = 0x4F, kKeypad2, kKeypad3, kKeypad0, kKeypadPeriod,
  kIsoBackslash = 0x56,  // the ISO keyboard's extra key beside the left Shift
  kF11 = 0x57, kF12,
  kRo = 0x73,   // the Japanese keyboard's key beside the right Shift
  kYen = 0x7D,  // the Japanese keyboard's key beside Backspace
  kKeypadEnter = 0x9C,
  kKeypadDivide = 0xB5,
  kPrintScreen = 0xB7,
  kPause = 0xC5,
  kHome = 0xC7, kUp, kPageUp,
  kLeft = 0xCB,
  kRight = 0xCD,
  kEnd = 0xCF, kDown, kPageDown, kInsert, kDelete,
};
// clang-format on

// The shift keys held and the lock keys on when a key goes down.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// The letter key that types `lowerCase` ('a' to 'z').
PcKey letterKey(char lowerCase);

// The keystroke a PC BIOS with a US keyboard layout stores for the key pressed with the
// modifiers: the Shift, Ctrl and Alt columns of the BIOS tables (Alt first, then Ctrl, then
// Shift), Caps Lock for letters and Num Lock for the keypad. Keys that store nothing (Alt
// with keypad digits, Pause without Ctrl, ...) give nothing.
std::optional<PcKeystroke> biosKeystroke(PcKey key, KeyModifiers modifiers);

}  // namespace orbitals
