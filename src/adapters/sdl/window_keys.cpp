#include "adapters/sdl/window_keys.h"

namespace {

using Keystroke = std::optional<PcKeystroke>;

constexpr Keystroke key(std::uint8_t character, std::uint8_t scanCode) {
  return PcKeystroke{character, scanCode};
}
constexpr Keystroke kNothing = std::nullopt;

// A key of the main block, the function keys or the enhanced keyboard's grey keys, with the
// keystroke of each column of the BIOS table.
struct KeyForms {
  SDL_Scancode key;
  Keystroke normal;
  Keystroke shifted;
  Keystroke withCtrl;
  Keystroke withAlt;
};

constexpr KeyForms kKeys[] = {
    {SDL_SCANCODE_ESCAPE, key(0x1B, 0x01), key(0x1B, 0x01), key(0x1B, 0x01), key(0x00, 0x01)},
    {SDL_SCANCODE_1, key('1', 0x02), key('!', 0x02), kNothing, key(0x00, 0x78)},
    {SDL_SCANCODE_2, key('2', 0x03), key('@', 0x03), key(0x00, 0x03), key(0x00, 0x79)},
    {SDL_SCANCODE_3, key('3', 0x04), key('#', 0x04), kNothing, key(0x00, 0x7A)},
    {SDL_SCANCODE_4, key('4', 0x05), key('$', 0x05), kNothing, key(0x00, 0x7B)},
    {SDL_SCANCODE_5, key('5', 0x06), key('%', 0x06), kNothing, key(0x00, 0x7C)},
    {SDL_SCANCODE_6, key('6', 0x07), key('^', 0x07), key(0x1E, 0x07), key(0x00, 0x7D)},
    {SDL_SCANCODE_7, key('7', 0x08), key('&', 0x08), kNothing, key(0x00, 0x7E)},
    {SDL_SCANCODE_8, key('8', 0x09), key('*', 0x09), kNothing, key(0x00, 0x7F)},
    {SDL_SCANCODE_9, key('9', 0x0A), key('(', 0x0A), kNothing, key(0x00, 0x80)},
    {SDL_SCANCODE_0, key('0', 0x0B), key(')', 0x0B), kNothing, key(0x00, 0x81)},
    {SDL_SCANCODE_MINUS, key('-', 0x0C), key('_', 0x0C), key(0x1F, 0x0C), key(0x00, 0x82)},
    {SDL_SCANCODE_EQUALS, key('=', 0x0D), key('+', 0x0D), kNothing, key(0x00, 0x83)},
    {SDL_SCANCODE_BACKSPACE, key(0x08, 0x0E), key(0x08, 0x0E), key(0x7F, 0x0E), key(0x00, 0x0E)},
    {SDL_SCANCODE_TAB, key(0x09, 0x0F), key(0x00, 0x0F), key(0x00, 0x94), key(0x00, 0xA5)},
    {SDL_SCANCODE_LEFTBRACKET, key('[', 0x1A), key('{', 0x1A), key(0x1B, 0x1A), key(0x00, 0x1A)},
    {SDL_SCANCODE_RIGHTBRACKET, key(']', 0x1B), key('}', 0x1B), key(0x1D, 0x1B), key(0x00, 0x1B)},
    {SDL_SCANCODE_RETURN, key(0x0D, 0x1C), key(0x0D, 0x1C), key(0x0A, 0x1C), key(0x00, 0x1C)},
    {SDL_SCANCODE_SEMICOLON, key(';', 0x27), key(':', 0x27), kNothing, key(0x00, 0x27)},
    {SDL_SCANCODE_APOSTROPHE, key('\'', 0x28), key('"', 0x28), kNothing, key(0x00, 0x28)},
    {SDL_SCANCODE_GRAVE, key('`', 0x29), key('~', 0x29), kNothing, key(0x00, 0x29)},
    {SDL_SCANCODE_BACKSLASH, key('\\', 0x2B), key('|', 0x2B), key(0x1C, 0x2B), key(0x00, 0x2B)},
    {SDL_SCANCODE_COMMA, key(',', 0x33), key('<', 0x33), kNothing, key(0x00, 0x33)},
    {SDL_SCANCODE_PERIOD, key('.', 0x34), key('>', 0x34), kNothing, key(0x00, 0x34)},
    {SDL_SCANCODE_SLASH, key('/', 0x35), key('?', 0x35), kNothing, key(0x00, 0x35)},
    {SDL_SCANCODE_SPACE, key(' ', 0x39), key(' ', 0x39), key(' ', 0x39), key(' ', 0x39)},
    {SDL_SCANCODE_F1, key(0, 0x3B), key(0, 0x54), key(0, 0x5E), key(0, 0x68)},
    {SDL_SCANCODE_F2, key(0, 0x3C), key(0, 0x55), key(0, 0x5F), key(0, 0x69)},
    {SDL_SCANCODE_F3, key(0, 0x3D), key(0, 0x56), key(0, 0x60), key(0, 0x6A)},
    {SDL_SCANCODE_F4, key(0, 0x3E), key(0, 0x57), key(0, 0x61), key(0, 0x6B)},
    {SDL_SCANCODE_F5, key(0, 0x3F), key(0, 0x58), key(0, 0x62), key(0, 0x6C)},
    {SDL_SCANCODE_F6, key(0, 0x40), key(0, 0x59), key(0, 0x63), key(0, 0x6D)},
    {SDL_SCANCODE_F7, key(0, 0x41), key(0, 0x5A), key(0, 0x64), key(0, 0x6E)},
    {SDL_SCANCODE_F8, key(0, 0x42), key(0, 0x5B), key(0, 0x65), key(0, 0x6F)},
    {SDL_SCANCODE_F9, key(0, 0x43), key(0, 0x5C), key(0, 0x66), key(0, 0x70)},
    {SDL_SCANCODE_F10, key(0, 0x44), key(0, 0x5D), key(0, 0x67), key(0, 0x71)},
    {SDL_SCANCODE_F11, key(0, 0x85), key(0, 0x87), key(0, 0x89), key(0, 0x8B)},
    {SDL_SCANCODE_F12, key(0, 0x86), key(0, 0x88), key(0, 0x8A), key(0, 0x8C)},
    // The enhanced keyboard's grey keys carry character E0h, which tells them from the keypad's.
    {SDL_SCANCODE_INSERT, key(0xE0, 0x52), key(0xE0, 0x52), key(0xE0, 0x92), key(0x00, 0xA2)},
    {SDL_SCANCODE_HOME, key(0xE0, 0x47), key(0xE0, 0x47), key(0xE0, 0x77), key(0x00, 0x97)},
    {SDL_SCANCODE_PAGEUP, key(0xE0, 0x49), key(0xE0, 0x49), key(0xE0, 0x84), key(0x00, 0x99)},
    {SDL_SCANCODE_DELETE, key(0xE0, 0x53), key(0xE0, 0x53), key(0xE0, 0x93), key(0x00, 0xA3)},
    {SDL_SCANCODE_END, key(0xE0, 0x4F), key(0xE0, 0x4F), key(0xE0, 0x75), key(0x00, 0x9F)},
    {SDL_SCANCODE_PAGEDOWN, key(0xE0, 0x51), key(0xE0, 0x51), key(0xE0, 0x76), key(0x00, 0xA1)},
    {SDL_SCANCODE_RIGHT, key(0xE0, 0x4D), key(0xE0, 0x4D), key(0xE0, 0x74), key(0x00, 0x9D)},
    {SDL_SCANCODE_LEFT, key(0xE0, 0x4B), key(0xE0, 0x4B), key(0xE0, 0x73), key(0x00, 0x9B)},
    {SDL_SCANCODE_DOWN, key(0xE0, 0x50), key(0xE0, 0x50), key(0xE0, 0x91), key(0x00, 0xA0)},
    {SDL_SCANCODE_UP, key(0xE0, 0x48), key(0xE0, 0x48), key(0xE0, 0x8D), key(0x00, 0x98)},
    // Keypad keys that Num Lock does not change; Enter and slash report scan code E0h.
    {SDL_SCANCODE_KP_DIVIDE, key('/', 0xE0), key('/', 0xE0), key(0x00, 0x95), key(0x00, 0xA4)},
    {SDL_SCANCODE_KP_MULTIPLY, key('*', 0x37), key('*', 0x37), key(0x00, 0x96), key(0x00, 0x37)},
    {SDL_SCANCODE_KP_MINUS, key('-', 0x4A), key('-', 0x4A), key(0x00, 0x8E), key(0x00, 0x4A)},
    {SDL_SCANCODE_KP_PLUS, key('+', 0x4E), key('+', 0x4E), key(0x00, 0x90), key(0x00, 0x4E)},
    {SDL_SCANCODE_KP_ENTER, key(0x0D, 0xE0), key(0x0D, 0xE0), key(0x0A, 0xE0), key(0x00, 0xA6)},
    // Print Screen and Pause store a keystroke only with Ctrl; Ctrl+Break stores 00h 00h.
    {SDL_SCANCODE_PRINTSCREEN, kNothing, kNothing, key(0x00, 0x72), kNothing},
    {SDL_SCANCODE_PAUSE, kNothing, kNothing, key(0x00, 0x00), kNothing},
};

// A letter key: Caps Lock swaps its normal and shifted forms.
struct LetterKey {
  char letter;
  std::uint8_t scanCode;
};

constexpr LetterKey kLetters[] = {
    {'a', 0x1E}, {'b', 0x30}, {'c', 0x2E}, {'d', 0x20}, {'e', 0x12}, {'f', 0x21}, {'g', 0x22},
    {'h', 0x23}, {'i', 0x17}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {'m', 0x32}, {'n', 0x31},
    {'o', 0x18}, {'p', 0x19}, {'q', 0x10}, {'r', 0x13}, {'s', 0x1F}, {'t', 0x14}, {'u', 0x16},
    {'v', 0x2F}, {'w', 0x11}, {'x', 0x2D}, {'y', 0x15}, {'z', 0x2C},
};
static_assert(SDL_SCANCODE_Z - SDL_SCANCODE_A == 25);

// A keypad key that Num Lock (or Shift against it) turns from a cursor key into a digit.
struct KeypadKey {
  SDL_Scancode key;
  std::uint8_t character;  // with Num Lock
  std::uint8_t scanCode;
  bool hasCursorForm;      // keypad 5 stores nothing as a cursor key
  std::uint8_t ctrlScanCode;
};

constexpr KeypadKey kKeypad[] = {
    {SDL_SCANCODE_KP_7, '7', 0x47, true, 0x77},   {SDL_SCANCODE_KP_8, '8', 0x48, true, 0x8D},
    {SDL_SCANCODE_KP_9, '9', 0x49, true, 0x84},   {SDL_SCANCODE_KP_4, '4', 0x4B, true, 0x73},
    {SDL_SCANCODE_KP_5, '5', 0x4C, false, 0x8F},  {SDL_SCANCODE_KP_6, '6', 0x4D, true, 0x74},
    {SDL_SCANCODE_KP_1, '1', 0x4F, true, 0x75},   {SDL_SCANCODE_KP_2, '2', 0x50, true, 0x91},
    {SDL_SCANCODE_KP_3, '3', 0x51, true, 0x76},   {SDL_SCANCODE_KP_0, '0', 0x52, true, 0x92},
    {SDL_SCANCODE_KP_PERIOD, '.', 0x53, true, 0x93},
};

// The BIOS looks at Alt first, then Ctrl, then Shift.
enum class Column { kNormal, kShifted, kCtrl, kAlt };

Column columnFor(Uint16 modifiers) {
  if (modifiers & KMOD_ALT) return Column::kAlt;
  if (modifiers & KMOD_CTRL) return Column::kCtrl;
  if (modifiers & KMOD_SHIFT) return Column::kShifted;
  return Column::kNormal;
}

Keystroke letterKeystroke(const LetterKey& letter, Column column, bool capsLock) {
  const auto lower = static_cast<std::uint8_t>(letter.letter);
  const auto upper = static_cast<std::uint8_t>(lower - 'a' + 'A');
  switch (column) {
    case Column::kNormal: return key(capsLock ? upper : lower, letter.scanCode);
    case Column::kShifted: return key(capsLock ? lower : upper, letter.scanCode);
    case Column::kCtrl: return key(static_cast<std::uint8_t>(lower - 'a' + 1), letter.scanCode);
    case Column::kAlt: return key(0x00, letter.scanCode);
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

std::optional<PcKeystroke> translateWindowKey(SDL_Scancode pressed, Uint16 modifiers) {
  const Column column = columnFor(modifiers);
  if (pressed >= SDL_SCANCODE_A && pressed <= SDL_SCANCODE_Z) {
    return letterKeystroke(kLetters[pressed - SDL_SCANCODE_A], column, modifiers & KMOD_CAPS);
  }
  for (const KeypadKey& keypad : kKeypad) {
    if (keypad.key == pressed) return keypadKeystroke(keypad, column, modifiers & KMOD_NUM);
  }
  for (const KeyForms& forms : kKeys) {
    if (forms.key == pressed) return formFor(forms, column);
  }
  return kNothing;
}

std::optional<PcKeystroke> translateWindowKey(const SDL_KeyboardEvent& event) {
  if (event.type != SDL_KEYDOWN) return kNothing;
  return translateWindowKey(event.keysym.scancode, event.keysym.mod);
}
