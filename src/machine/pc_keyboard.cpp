// SPDX-License-Identifier: MIT
#include "machine/pc_keyboard.h"

namespace orbitals {

namespace {

using Keystroke = std::optional<PcKeystroke>;

// Being constexpr, this lets the tables below be built at compile time. The result is an optional
// that holds a keystroke even when both bytes are 0, so key(0x00, 0x00) for Ctrl+Break is still
// something to store, unlike kNothing.
constexpr Keystroke key(std::uint8_t character, std::uint8_t scanCode) { return PcKeystroke{character, scanCode}; }
constexpr Keystroke kNothing = std::nullopt;

// A key of the main block, the function keys or the enhanced keyboard's grey keys, with the
// keystroke of each column of the BIOS table.
struct KeyForms {
  // Only matched against the key pressed. The scan code to store is written out in each form, as
  // it can differ from the enumerator and between columns: kHome is 0xC7 but stores 0x47, and F1
  // stores 0x3B, 0x54, 0x5E or 0x68.
  PcKey key;
  Keystroke normal;
  Keystroke shifted;
  Keystroke withCtrl;
  Keystroke withAlt;
};

// Searched from the top by biosKeystroke for a row with the pressed key, so the order of the rows
// is free as long as a key has one row. Letters and the keypad keys of kKeypad are looked up
// before this table, and a row for one of them here would never be reached.
constexpr KeyForms kKeys[] = {
    {PcKey::kEscape, key(0x1B, 0x01), key(0x1B, 0x01), key(0x1B, 0x01), key(0x00, 0x01)},
    {PcKey::k1, key('1', 0x02), key('!', 0x02), kNothing, key(0x00, 0x78)},
    {PcKey::k2, key('2', 0x03), key('@', 0x03), key(0x00, 0x03), key(0x00, 0x79)},
    {PcKey::k3, key('3', 0x04), key('#', 0x04), kNothing, key(0x00, 0x7A)},
    {PcKey::k4, key('4', 0x05), key('$', 0x05), kNothing, key(0x00, 0x7B)},
    {PcKey::k5, key('5', 0x06), key('%', 0x06), kNothing, key(0x00, 0x7C)},
    {PcKey::k6, key('6', 0x07), key('^', 0x07), key(0x1E, 0x07), key(0x00, 0x7D)},
    {PcKey::k7, key('7', 0x08), key('&', 0x08), kNothing, key(0x00, 0x7E)},
    {PcKey::k8, key('8', 0x09), key('*', 0x09), kNothing, key(0x00, 0x7F)},
    {PcKey::k9, key('9', 0x0A), key('(', 0x0A), kNothing, key(0x00, 0x80)},
    {PcKey::k0, key('0', 0x0B), key(')', 0x0B), kNothing, key(0x00, 0x81)},
    {PcKey::kMinus, key('-', 0x0C), key('_', 0x0C), key(0x1F, 0x0C), key(0x00, 0x82)},
    {PcKey::kEquals, key('=', 0x0D), key('+', 0x0D), kNothing, key(0x00, 0x83)},
    {PcKey::kBackspace, key(0x08, 0x0E), key(0x08, 0x0E), key(0x7F, 0x0E), key(0x00, 0x0E)},
    {PcKey::kTab, key(0x09, 0x0F), key(0x00, 0x0F), key(0x00, 0x94), key(0x00, 0xA5)},
    {PcKey::kLeftBracket, key('[', 0x1A), key('{', 0x1A), key(0x1B, 0x1A), key(0x00, 0x1A)},
    {PcKey::kRightBracket, key(']', 0x1B), key('}', 0x1B), key(0x1D, 0x1B), key(0x00, 0x1B)},
    {PcKey::kEnter, key(0x0D, 0x1C), key(0x0D, 0x1C), key(0x0A, 0x1C), key(0x00, 0x1C)},
    {PcKey::kSemicolon, key(';', 0x27), key(':', 0x27), kNothing, key(0x00, 0x27)},
    {PcKey::kApostrophe, key('\'', 0x28), key('"', 0x28), kNothing, key(0x00, 0x28)},
    {PcKey::kGrave, key('`', 0x29), key('~', 0x29), kNothing, key(0x00, 0x29)},
    {PcKey::kBackslash, key('\\', 0x2B), key('|', 0x2B), key(0x1C, 0x2B), key(0x00, 0x2B)},
    {PcKey::kComma, key(',', 0x33), key('<', 0x33), kNothing, key(0x00, 0x33)},
    {PcKey::kPeriod, key('.', 0x34), key('>', 0x34), kNothing, key(0x00, 0x34)},
    {PcKey::kSlash, key('/', 0x35), key('?', 0x35), kNothing, key(0x00, 0x35)},
    {PcKey::kSpace, key(' ', 0x39), key(' ', 0x39), key(' ', 0x39), key(' ', 0x39)},
    // The ISO and Japanese keyboards' extra keys type as the backslash key does; their Alt
    // forms would read as other keys' codes (Shift+F3, Ctrl+Left, Alt+6), so they store nothing.
    {PcKey::kIsoBackslash, key('\\', 0x56), key('|', 0x56), key(0x1C, 0x56), kNothing},
    {PcKey::kRo, key('\\', 0x73), key('_', 0x73), key(0x1C, 0x73), kNothing},
    {PcKey::kYen, key('\\', 0x7D), key('|', 0x7D), key(0x1C, 0x7D), kNothing},
    {PcKey::kF1, key(0, 0x3B), key(0, 0x54), key(0, 0x5E), key(0, 0x68)},
    {PcKey::kF2, key(0, 0x3C), key(0, 0x55), key(0, 0x5F), key(0, 0x69)},
    {PcKey::kF3, key(0, 0x3D), key(0, 0x56), key(0, 0x60), key(0, 0x6A)},
    {PcKey::kF4, key(0, 0x3E), key(0, 0x57), key(0, 0x61), key(0, 0x6B)},
    {PcKey::kF5, key(0, 0x3F), key(0, 0x58), key(0, 0x62), key(0, 0x6C)},
    {PcKey::kF6, key(0, 0x40), key(0, 0x59), key(0, 0x63), key(0, 0x6D)},
    {PcKey::kF7, key(0, 0x41), key(0, 0x5A), key(0, 0x64), key(0, 0x6E)},
    {PcKey::kF8, key(0, 0x42), key(0, 0x5B), key(0, 0x65), key(0, 0x6F)},
    {PcKey::kF9, key(0, 0x43), key(0, 0x5C), key(0, 0x66), key(0, 0x70)},
    {PcKey::kF10, key(0, 0x44), key(0, 0x5D), key(0, 0x67), key(0, 0x71)},
    {PcKey::kF11, key(0, 0x85), key(0, 0x87), key(0, 0x89), key(0, 0x8B)},
    {PcKey::kF12, key(0, 0x86), key(0, 0x88), key(0, 0x8A), key(0, 0x8C)},
    // The enhanced keyboard's grey keys carry character E0h, which tells them from the keypad's.
    {PcKey::kInsert, key(0xE0, 0x52), key(0xE0, 0x52), key(0xE0, 0x92), key(0x00, 0xA2)},
    {PcKey::kHome, key(0xE0, 0x47), key(0xE0, 0x47), key(0xE0, 0x77), key(0x00, 0x97)},
    {PcKey::kPageUp, key(0xE0, 0x49), key(0xE0, 0x49), key(0xE0, 0x84), key(0x00, 0x99)},
    {PcKey::kDelete, key(0xE0, 0x53), key(0xE0, 0x53), key(0xE0, 0x93), key(0x00, 0xA3)},
    {PcKey::kEnd, key(0xE0, 0x4F), key(0xE0, 0x4F), key(0xE0, 0x75), key(0x00, 0x9F)},
    {PcKey::kPageDown, key(0xE0, 0x51), key(0xE0, 0x51), key(0xE0, 0x76), key(0x00, 0xA1)},
    {PcKey::kRight, key(0xE0, 0x4D), key(0xE0, 0x4D), key(0xE0, 0x74), key(0x00, 0x9D)},
    {PcKey::kLeft, key(0xE0, 0x4B), key(0xE0, 0x4B), key(0xE0, 0x73), key(0x00, 0x9B)},
    {PcKey::kDown, key(0xE0, 0x50), key(0xE0, 0x50), key(0xE0, 0x91), key(0x00, 0xA0)},
    {PcKey::kUp, key(0xE0, 0x48), key(0xE0, 0x48), key(0xE0, 0x8D), key(0x00, 0x98)},
    // Keypad keys that Num Lock does not change; Enter and slash report scan code E0h.
    {PcKey::kKeypadDivide, key('/', 0xE0), key('/', 0xE0), key(0x00, 0x95), key(0x00, 0xA4)},
    {PcKey::kKeypadMultiply, key('*', 0x37), key('*', 0x37), key(0x00, 0x96), key(0x00, 0x37)},
    {PcKey::kKeypadMinus, key('-', 0x4A), key('-', 0x4A), key(0x00, 0x8E), key(0x00, 0x4A)},
    {PcKey::kKeypadPlus, key('+', 0x4E), key('+', 0x4E), key(0x00, 0x90), key(0x00, 0x4E)},
    {PcKey::kKeypadEnter, key(0x0D, 0xE0), key(0x0D, 0xE0), key(0x0A, 0xE0), key(0x00, 0xA6)},
    // Print Screen and Pause store a keystroke only with Ctrl; Ctrl+Break stores 00h 00h.
    {PcKey::kPrintScreen, kNothing, kNothing, key(0x00, 0x72), kNothing},
    {PcKey::kPause, kNothing, kNothing, key(0x00, 0x00), kNothing},
};

// The letter keys from a to z: Caps Lock swaps their normal and shifted forms.
constexpr PcKey kLetterKeys[26] = {
    PcKey::kA, PcKey::kB, PcKey::kC, PcKey::kD, PcKey::kE, PcKey::kF, PcKey::kG, PcKey::kH, PcKey::kI,
    PcKey::kJ, PcKey::kK, PcKey::kL, PcKey::kM, PcKey::kN, PcKey::kO, PcKey::kP, PcKey::kQ, PcKey::kR,
    PcKey::kS, PcKey::kT, PcKey::kU, PcKey::kV, PcKey::kW, PcKey::kX, PcKey::kY, PcKey::kZ,
};

// A keypad key that Num Lock (or Shift against it) turns from a cursor key into a digit.
struct KeypadKey {
  PcKey key;
  std::uint8_t character;  // with Num Lock
  // Shared by the digit and the cursor form; the character, the digit or 0x00, tells the two
  // apart.
  std::uint8_t scanCode;
  bool hasCursorForm;  // keypad 5 stores nothing as a cursor key
  // Stored with character 0x00 whatever Num Lock says. Keypad 5 has one too, although it has no
  // cursor form.
  std::uint8_t ctrlScanCode;
};

// The Ctrl codes equal those of the grey keys with the same cursor function, so only the character
// separates them: Ctrl with keypad 7 gives 0x00, 0x77 and Ctrl with the grey Home gives 0xE0,
// 0x77.
constexpr KeypadKey kKeypad[] = {
    {PcKey::kKeypad7, '7', 0x47, true, 0x77},      {PcKey::kKeypad8, '8', 0x48, true, 0x8D},
    {PcKey::kKeypad9, '9', 0x49, true, 0x84},      {PcKey::kKeypad4, '4', 0x4B, true, 0x73},
    {PcKey::kKeypad5, '5', 0x4C, false, 0x8F},     {PcKey::kKeypad6, '6', 0x4D, true, 0x74},
    {PcKey::kKeypad1, '1', 0x4F, true, 0x75},      {PcKey::kKeypad2, '2', 0x50, true, 0x91},
    {PcKey::kKeypad3, '3', 0x51, true, 0x76},      {PcKey::kKeypad0, '0', 0x52, true, 0x92},
    {PcKey::kKeypadPeriod, '.', 0x53, true, 0x93},
};

// Caps Lock and Num Lock are no columns of their own, because they act on letters and on the
// kKeypad keys alone; letterKeystroke and keypadKeystroke apply them within the normal and shifted
// columns.
enum class Column { kNormal, kShifted, kCtrl, kAlt };

// The order of the tests is the priority when several modifiers are held: Ctrl+Alt+F1 takes the
// Alt form, scan code 0x68, and Ctrl+Shift+6 the Ctrl form, character 0x1E.
Column columnFor(KeyModifiers modifiers) {
  if (modifiers.alt) return Column::kAlt;
  if (modifiers.ctrl) return Column::kCtrl;
  if (modifiers.shift) return Column::kShifted;
  return Column::kNormal;
}

// Computes the four forms of a letter instead of reading them from a table. `letter` must be the
// lower-case letter that belongs to `pressed`, since the character comes from the one and the scan
// code from the other.
Keystroke letterKeystroke(char letter, PcKey pressed, Column column, bool capsLock) {
  const auto lower = static_cast<std::uint8_t>(letter);
  const auto upper = static_cast<std::uint8_t>(lower - 'a' + 'A');
  // The enumerator of a letter key is its scan code, the same in all four columns: kA gives 0x1E.
  const auto scanCode = static_cast<std::uint8_t>(pressed);
  switch (column) {
    // Caps Lock swaps this case with the shifted one, so Shift with Caps Lock on types lower case
    // again.
    case Column::kNormal: return key(capsLock ? upper : lower, scanCode);
    case Column::kShifted: return key(capsLock ? lower : upper, scanCode);
    // Control characters count from 1 for 'a': 'c' gives 3 and 'z' gives 26 (0x1A). Caps Lock
    // makes no difference here.
    case Column::kCtrl: return key(static_cast<std::uint8_t>(lower - 'a' + 1), scanCode);
    // With character 0 the scan code alone identifies the letter: Alt+Q stores 0x00, 0x10.
    case Column::kAlt: return key(0x00, scanCode);
  }
  // The switch returns for every enumerator; this covers a Column holding some other value, where
  // running off the end of the function would be undefined.
  return kNothing;
}

// Num Lock is consulted only in the normal and shifted columns, so Alt and Ctrl are settled first.
Keystroke keypadKeystroke(const KeypadKey& keypad, Column column, bool numLock) {
  switch (column) {
    case Column::kAlt: return kNothing;  // Alt with keypad digits types a code, not a key
    case Column::kCtrl: return key(0x00, keypad.ctrlScanCode);
    case Column::kNormal:
    case Column::kShifted:
      // Exactly one of Num Lock and Shift gives the character; both or neither give the cursor
      // key. Keypad 7 stores '7', 0x47 with Num Lock alone or Shift alone, and 0x00, 0x47 with
      // both.
      if (numLock != (column == Column::kShifted)) return key(keypad.character, keypad.scanCode);
      if (keypad.hasCursorForm) return key(0x00, keypad.scanCode);
      return kNothing;
  }
  return kNothing;
}

// A form that is kNothing passes through unchanged, so Alt with kYen stores nothing although the
// key has a row.
Keystroke formFor(const KeyForms& forms, Column column) {
  switch (column) {
    case Column::kNormal: return forms.normal;
    case Column::kShifted: return forms.shifted;
    case Column::kCtrl: return forms.withCtrl;
    case Column::kAlt: return forms.withAlt;
  }
  return kNothing;
}

}  // namespace

// The character is turned into an index without a check, so the caller must keep to 'a' to 'z':
// 'c' gives index 2, kC, while 'A' would give -32, outside the array.
PcKey letterKey(char lowerCase) { return kLetterKeys[lowerCase - 'a']; }

// Picks the column once, then looks for the key among the letters, the keypad and the remaining
// keys, and lets the first table that has it decide, even when its answer is to store nothing.
std::optional<PcKeystroke> biosKeystroke(PcKey pressed, KeyModifiers modifiers) {
  const Column column = columnFor(modifiers);
  // The position in kLetterKeys also supplies the character, so that table must stay in
  // alphabetical order: index 16 is kQ and gives 'q'.
  for (int letter = 0; letter < 26; ++letter) {
    if (kLetterKeys[letter] == pressed) {
      return letterKeystroke(static_cast<char>('a' + letter), pressed, column, modifiers.capsLock);
    }
  }
  for (const KeypadKey& keypad : kKeypad) {
    if (keypad.key == pressed) return keypadKeystroke(keypad, column, modifiers.numLock);
  }
  for (const KeyForms& forms : kKeys) {
    if (forms.key == pressed) return formFor(forms, column);
  }
  // A value that has no row in the three tables, such as 0x1D cast to PcKey, stores nothing.
  return kNothing;
}

}  // namespace orbitals
