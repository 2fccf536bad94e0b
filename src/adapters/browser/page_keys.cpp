#include "adapters/browser/page_keys.h"

#include <string_view>

namespace {

using Keystroke = std::optional<PcKeystroke>;

constexpr Keystroke key(std::uint8_t character, std::uint8_t scanCode) {
  return PcKeystroke{character, scanCode};
}
constexpr Keystroke kNothing = std::nullopt;

// A key of the main block, the function keys or the enhanced keyboard's grey keys, by its
// KeyboardEvent.code, with the keystroke of each column of the BIOS table.
struct KeyForms {
  std::string_view code;
  Keystroke normal;
  Keystroke shifted;
  Keystroke withCtrl;
  Keystroke withAlt;
};

constexpr KeyForms kKeys[] = {
    {"Escape", key(0x1B, 0x01), key(0x1B, 0x01), key(0x1B, 0x01), key(0x00, 0x01)},
    {"Digit1", key('1', 0x02), key('!', 0x02), kNothing, key(0x00, 0x78)},
    {"Digit2", key('2', 0x03), key('@', 0x03), key(0x00, 0x03), key(0x00, 0x79)},
    {"Digit3", key('3', 0x04), key('#', 0x04), kNothing, key(0x00, 0x7A)},
    {"Digit4", key('4', 0x05), key('$', 0x05), kNothing, key(0x00, 0x7B)},
    {"Digit5", key('5', 0x06), key('%', 0x06), kNothing, key(0x00, 0x7C)},
    {"Digit6", key('6', 0x07), key('^', 0x07), key(0x1E, 0x07), key(0x00, 0x7D)},
    {"Digit7", key('7', 0x08), key('&', 0x08), kNothing, key(0x00, 0x7E)},
    {"Digit8", key('8', 0x09), key('*', 0x09), kNothing, key(0x00, 0x7F)},
    {"Digit9", key('9', 0x0A), key('(', 0x0A), kNothing, key(0x00, 0x80)},
    {"Digit0", key('0', 0x0B), key(')', 0x0B), kNothing, key(0x00, 0x81)},
    {"Minus", key('-', 0x0C), key('_', 0x0C), key(0x1F, 0x0C), key(0x00, 0x82)},
    {"Equal", key('=', 0x0D), key('+', 0x0D), kNothing, key(0x00, 0x83)},
    {"Backspace", key(0x08, 0x0E), key(0x08, 0x0E), key(0x7F, 0x0E), key(0x00, 0x0E)},
    {"Tab", key(0x09, 0x0F), key(0x00, 0x0F), key(0x00, 0x94), key(0x00, 0xA5)},
    {"BracketLeft", key('[', 0x1A), key('{', 0x1A), key(0x1B, 0x1A), key(0x00, 0x1A)},
    {"BracketRight", key(']', 0x1B), key('}', 0x1B), key(0x1D, 0x1B), key(0x00, 0x1B)},
    {"Enter", key(0x0D, 0x1C), key(0x0D, 0x1C), key(0x0A, 0x1C), key(0x00, 0x1C)},
    {"Semicolon", key(';', 0x27), key(':', 0x27), kNothing, key(0x00, 0x27)},
    {"Quote", key('\'', 0x28), key('"', 0x28), kNothing, key(0x00, 0x28)},
    {"Backquote", key('`', 0x29), key('~', 0x29), kNothing, key(0x00, 0x29)},
    {"Backslash", key('\\', 0x2B), key('|', 0x2B), key(0x1C, 0x2B), key(0x00, 0x2B)},
    {"Comma", key(',', 0x33), key('<', 0x33), kNothing, key(0x00, 0x33)},
    {"Period", key('.', 0x34), key('>', 0x34), kNothing, key(0x00, 0x34)},
    {"Slash", key('/', 0x35), key('?', 0x35), kNothing, key(0x00, 0x35)},
    {"Space", key(' ', 0x39), key(' ', 0x39), key(' ', 0x39), key(' ', 0x39)},
    {"F1", key(0, 0x3B), key(0, 0x54), key(0, 0x5E), key(0, 0x68)},
    {"F2", key(0, 0x3C), key(0, 0x55), key(0, 0x5F), key(0, 0x69)},
    {"F3", key(0, 0x3D), key(0, 0x56), key(0, 0x60), key(0, 0x6A)},
    {"F4", key(0, 0x3E), key(0, 0x57), key(0, 0x61), key(0, 0x6B)},
    {"F5", key(0, 0x3F), key(0, 0x58), key(0, 0x62), key(0, 0x6C)},
    {"F6", key(0, 0x40), key(0, 0x59), key(0, 0x63), key(0, 0x6D)},
    {"F7", key(0, 0x41), key(0, 0x5A), key(0, 0x64), key(0, 0x6E)},
    {"F8", key(0, 0x42), key(0, 0x5B), key(0, 0x65), key(0, 0x6F)},
    {"F9", key(0, 0x43), key(0, 0x5C), key(0, 0x66), key(0, 0x70)},
    {"F10", key(0, 0x44), key(0, 0x5D), key(0, 0x67), key(0, 0x71)},
    {"F11", key(0, 0x85), key(0, 0x87), key(0, 0x89), key(0, 0x8B)},
    {"F12", key(0, 0x86), key(0, 0x88), key(0, 0x8A), key(0, 0x8C)},
    // The enhanced keyboard's grey keys carry character E0h, which tells them from the keypad's.
    {"Insert", key(0xE0, 0x52), key(0xE0, 0x52), key(0xE0, 0x92), key(0x00, 0xA2)},
    {"Home", key(0xE0, 0x47), key(0xE0, 0x47), key(0xE0, 0x77), key(0x00, 0x97)},
    {"PageUp", key(0xE0, 0x49), key(0xE0, 0x49), key(0xE0, 0x84), key(0x00, 0x99)},
    {"Delete", key(0xE0, 0x53), key(0xE0, 0x53), key(0xE0, 0x93), key(0x00, 0xA3)},
    {"End", key(0xE0, 0x4F), key(0xE0, 0x4F), key(0xE0, 0x75), key(0x00, 0x9F)},
    {"PageDown", key(0xE0, 0x51), key(0xE0, 0x51), key(0xE0, 0x76), key(0x00, 0xA1)},
    {"ArrowRight", key(0xE0, 0x4D), key(0xE0, 0x4D), key(0xE0, 0x74), key(0x00, 0x9D)},
    {"ArrowLeft", key(0xE0, 0x4B), key(0xE0, 0x4B), key(0xE0, 0x73), key(0x00, 0x9B)},
    {"ArrowDown", key(0xE0, 0x50), key(0xE0, 0x50), key(0xE0, 0x91), key(0x00, 0xA0)},
    {"ArrowUp", key(0xE0, 0x48), key(0xE0, 0x48), key(0xE0, 0x8D), key(0x00, 0x98)},
    // Keypad keys that Num Lock does not change; Enter and slash report scan code E0h.
    {"NumpadDivide", key('/', 0xE0), key('/', 0xE0), key(0x00, 0x95), key(0x00, 0xA4)},
    {"NumpadMultiply", key('*', 0x37), key('*', 0x37), key(0x00, 0x96), key(0x00, 0x37)},
    {"NumpadSubtract", key('-', 0x4A), key('-', 0x4A), key(0x00, 0x8E), key(0x00, 0x4A)},
    {"NumpadAdd", key('+', 0x4E), key('+', 0x4E), key(0x00, 0x90), key(0x00, 0x4E)},
    {"NumpadEnter", key(0x0D, 0xE0), key(0x0D, 0xE0), key(0x0A, 0xE0), key(0x00, 0xA6)},
    // Print Screen and Pause store a keystroke only with Ctrl; Ctrl+Break stores 00h 00h.
    {"PrintScreen", kNothing, kNothing, key(0x00, 0x72), kNothing},
    {"Pause", kNothing, kNothing, key(0x00, 0x00), kNothing},
};

// The letter keys, "KeyA" to "KeyZ": Caps Lock swaps their normal and shifted forms.
constexpr std::uint8_t kLetterScanCodes[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// A keypad key that Num Lock (or Shift against it) turns from a cursor key into a digit.
struct KeypadKey {
  std::string_view code;
  std::uint8_t character;  // with Num Lock
  std::uint8_t scanCode;
  bool hasCursorForm;      // keypad 5 stores nothing as a cursor key
  std::uint8_t ctrlScanCode;
};

constexpr KeypadKey kKeypad[] = {
    {"Numpad7", '7', 0x47, true, 0x77},  {"Numpad8", '8', 0x48, true, 0x8D},
    {"Numpad9", '9', 0x49, true, 0x84},  {"Numpad4", '4', 0x4B, true, 0x73},
    {"Numpad5", '5', 0x4C, false, 0x8F}, {"Numpad6", '6', 0x4D, true, 0x74},
    {"Numpad1", '1', 0x4F, true, 0x75},  {"Numpad2", '2', 0x50, true, 0x91},
    {"Numpad3", '3', 0x51, true, 0x76},  {"Numpad0", '0', 0x52, true, 0x92},
    {"NumpadDecimal", '.', 0x53, true, 0x93},
};

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class Column { kNormal, kShifted, kCtrl, kAlt };

Column columnFor(const PageKeyPress& press) {
  if (press.alt) return Column::kAlt;
  if (press.ctrl) return Column::kCtrl;
  if (press.shift) return Column::kShifted;
  return Column::kNormal;
}

Keystroke letterKeystroke(char letter, Column column, bool capsLock) {
  const auto lower = static_cast<std::uint8_t>(letter - 'A' + 'a');
  const auto upper = static_cast<std::uint8_t>(letter);
  const std::uint8_t scanCode = kLetterScanCodes[letter - 'A'];
  switch (column) {
    case Column::kNormal: return key(capsLock ? upper : lower, scanCode);
    case Column::kShifted: return key(capsLock ? lower : upper, scanCode);
    case Column::kCtrl: return key(static_cast<std::uint8_t>(letter - 'A' + 1), scanCode);
    case Column::kAlt: return key(0x00, scanCode);
  }
  return kNothing;
}

Keystroke keypadKeystroke(const KeypadKey& keypad, Column column, bool numLock) {
  switch (column) {
    case Column::kAlt: return kNothing;  // Alt with keypad digits types a code, not a key
    case Column::kCtrl: return key(0x00, keypad.ctrlScanCode);
    case Column::kNormal:
    case Column::kShifted:
      if (numLock != (column == Column::kShifted)) return key(keypad.character, keypad.scanCode);
      if (keypad.hasCursorForm) return key(0x00, keypad.scanCode);
      return kNothing;
  }
  return kNothing;
}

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

std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press) {
  const Column column = columnFor(press);
  const std::string_view code = press.code;
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return letterKeystroke(code[3], column, press.capsLock);
  }
  for (const KeypadKey& keypad : kKeypad) {
    if (keypad.code == code) return keypadKeystroke(keypad, column, press.numLock);
  }
  for (const KeyForms& forms : kKeys) {
    if (forms.code == code) return formFor(forms, column);
  }
  return kNothing;
}
