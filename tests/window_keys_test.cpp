// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "adapters/sdl/window_keys.h"
#include "machine/console_keyboard.h"
#include "support/scripted_events.h"

namespace orbitals {

namespace {

// One row of the table: a key press as SDL reports it and the keystroke it must turn into. An
// empty expected value means the press must give no keystroke.
struct WindowKeyCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores, or GoogleTest rejects it.
  const char* name;
  SDL_Scancode key;
  // KMOD_ bits joined with |. Lock states such as KMOD_CAPS and KMOD_NUM count here as well as
  // held keys.
  Uint16 modifiers;
  std::optional<PcKeystroke> expected;
};

// Not the same as key(0x00, 0x00), which is a real keystroke: the CtrlBreak row expects that one,
// while the Pause row expects none.
constexpr std::optional<PcKeystroke> kNothing = std::nullopt;

// Both arguments are bytes, so the compiler won't notice if they are swapped: the character comes
// first, then the scan code. The result is an optional so that it compares directly with what
// translateWindowKey returns.
std::optional<PcKeystroke> key(std::uint8_t character, std::uint8_t scanCode) {
  return PcKeystroke{character, scanCode};
}

// Rows come in groups that pin down how modifiers combine. Caps Lock and Shift cancel out on a
// letter, so Q with both gives 'q'; Num Lock and Shift do the same on the keypad. Ctrl turns a
// letter into its place in the alphabet: Z is the 26th, hence 0x1A. Alt wins when Ctrl is held
// too. Function keys keep character 0x00 and change the scan code instead, as F1 goes from 0x3B to
// 0x54 with Shift. Grey cursor keys carry 0xE0 where the keypad's carry 0x00.
const WindowKeyCase kWindowKeyCases[] = {
    {"Letter", SDL_SCANCODE_A, KMOD_NONE, key('a', 0x1E)},
    {"ShiftLetter", SDL_SCANCODE_A, KMOD_LSHIFT, key('A', 0x1E)},
    {"CapsLockLetter", SDL_SCANCODE_Q, KMOD_CAPS, key('Q', 0x10)},
    {"CapsLockShiftLetter", SDL_SCANCODE_Q, KMOD_CAPS | KMOD_RSHIFT, key('q', 0x10)},
    {"CapsLockLeavesDigits", SDL_SCANCODE_1, KMOD_CAPS, key('1', 0x02)},
    {"CtrlA", SDL_SCANCODE_A, KMOD_LCTRL, key(0x01, 0x1E)},
    {"CtrlZ", SDL_SCANCODE_Z, KMOD_RCTRL, key(0x1A, 0x2C)},
    {"CtrlC", SDL_SCANCODE_C, KMOD_LCTRL, key(0x03, 0x2E)},
    {"AltX", SDL_SCANCODE_X, KMOD_LALT, key(0x00, 0x2D)},
    {"RightAltX", SDL_SCANCODE_X, KMOD_RALT, key(0x00, 0x2D)},
    {"CtrlAltChecksAltFirst", SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL, key(0x00, 0x2D)},
    {"ShiftDigit", SDL_SCANCODE_2, KMOD_LSHIFT, key('@', 0x03)},
    {"CtrlTwo", SDL_SCANCODE_2, KMOD_LCTRL, key(0x00, 0x03)},
    {"CtrlOneStoresNothing", SDL_SCANCODE_1, KMOD_LCTRL, kNothing},
    {"AltOne", SDL_SCANCODE_1, KMOD_LALT, key(0x00, 0x78)},
    {"AltZero", SDL_SCANCODE_0, KMOD_LALT, key(0x00, 0x81)},
    {"AltEquals", SDL_SCANCODE_EQUALS, KMOD_LALT, key(0x00, 0x83)},
    {"ShiftApostrophe", SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, key('"', 0x28)},
    {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, key(0x0D, 0x1C)},
    {"CtrlEnter", SDL_SCANCODE_RETURN, KMOD_LCTRL, key(0x0A, 0x1C)},
    {"AltEnter", SDL_SCANCODE_RETURN, KMOD_LALT, key(0x00, 0x1C)},
    {"KeypadEnter", SDL_SCANCODE_KP_ENTER, KMOD_NONE, key(0x0D, 0xE0)},
    {"KeypadSlash", SDL_SCANCODE_KP_DIVIDE, KMOD_NONE, key('/', 0xE0)},
    {"KeypadStar", SDL_SCANCODE_KP_MULTIPLY, KMOD_NONE, key('*', 0x37)},
    {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, key(0x1B, 0x01)},
    {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, key(0x08, 0x0E)},
    {"CtrlBackspace", SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, key(0x7F, 0x0E)},
    {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, key(0x09, 0x0F)},
    {"ShiftTab", SDL_SCANCODE_TAB, KMOD_LSHIFT, key(0x00, 0x0F)},
    {"Space", SDL_SCANCODE_SPACE, KMOD_NONE, key(' ', 0x39)},
    {"F1", SDL_SCANCODE_F1, KMOD_NONE, key(0x00, 0x3B)},
    {"ShiftF1", SDL_SCANCODE_F1, KMOD_LSHIFT, key(0x00, 0x54)},
    {"CtrlF10", SDL_SCANCODE_F10, KMOD_LCTRL, key(0x00, 0x67)},
    {"AltF10", SDL_SCANCODE_F10, KMOD_LALT, key(0x00, 0x71)},
    {"F11", SDL_SCANCODE_F11, KMOD_NONE, key(0x00, 0x85)},
    {"ShiftF12", SDL_SCANCODE_F12, KMOD_LSHIFT, key(0x00, 0x88)},
    {"AltF12", SDL_SCANCODE_F12, KMOD_LALT, key(0x00, 0x8C)},
    {"GreyUp", SDL_SCANCODE_UP, KMOD_NONE, key(0xE0, 0x48)},
    {"ShiftGreyUp", SDL_SCANCODE_UP, KMOD_LSHIFT, key(0xE0, 0x48)},
    {"CtrlGreyUp", SDL_SCANCODE_UP, KMOD_LCTRL, key(0xE0, 0x8D)},
    {"CtrlGreyLeft", SDL_SCANCODE_LEFT, KMOD_LCTRL, key(0xE0, 0x73)},
    {"CtrlGreyRight", SDL_SCANCODE_RIGHT, KMOD_LCTRL, key(0xE0, 0x74)},
    {"CtrlGreyEnd", SDL_SCANCODE_END, KMOD_LCTRL, key(0xE0, 0x75)},
    {"CtrlGreyPgDn", SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, key(0xE0, 0x76)},
    {"CtrlGreyHome", SDL_SCANCODE_HOME, KMOD_LCTRL, key(0xE0, 0x77)},
    {"CtrlGreyPgUp", SDL_SCANCODE_PAGEUP, KMOD_LCTRL, key(0xE0, 0x84)},
    {"AltGreyDelete", SDL_SCANCODE_DELETE, KMOD_LALT, key(0x00, 0xA3)},
    {"KeypadEightNumLock", SDL_SCANCODE_KP_8, KMOD_NUM, key('8', 0x48)},
    {"KeypadEight", SDL_SCANCODE_KP_8, KMOD_NONE, key(0x00, 0x48)},
    {"KeypadEightNumLockShift", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LSHIFT, key(0x00, 0x48)},
    {"KeypadEightShift", SDL_SCANCODE_KP_8, KMOD_LSHIFT, key('8', 0x48)},
    {"KeypadEightCtrl", SDL_SCANCODE_KP_8, KMOD_NUM | KMOD_LCTRL, key(0x00, 0x8D)},
    {"KeypadEightAlt", SDL_SCANCODE_KP_8, KMOD_LALT, kNothing},
    {"KeypadFive", SDL_SCANCODE_KP_5, KMOD_NONE, kNothing},
    {"KeypadPointNumLock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, key('.', 0x53)},
    {"CtrlBreak", SDL_SCANCODE_PAUSE, KMOD_LCTRL, key(0x00, 0x00)},
    {"Pause", SDL_SCANCODE_PAUSE, KMOD_NONE, kNothing},
    {"CtrlPrintScreen", SDL_SCANCODE_PRINTSCREEN, KMOD_RCTRL, key(0x00, 0x72)},
    {"PrintScreen", SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, kNothing},
    {"ShiftAlone", SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, kNothing},
    {"CtrlAlone", SDL_SCANCODE_RCTRL, KMOD_RCTRL, kNothing},
    {"AltAlone", SDL_SCANCODE_LALT, KMOD_LALT, kNothing},
    {"CapsLockKey", SDL_SCANCODE_CAPSLOCK, KMOD_NONE, kNothing},
    {"NumLockKey", SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE, kNothing},
    {"WindowsKey", SDL_SCANCODE_LGUI, KMOD_LGUI, kNothing},
    {"KeyNotOnAPc", SDL_SCANCODE_VOLUMEUP, KMOD_NONE, kNothing},
};

class WindowKey : public testing::TestWithParam<WindowKeyCase> {};

TEST_P(WindowKey, GivesTheBiosKeystroke) {
  // Optionals are equal when both are empty or both hold equal keystrokes, so this one check also
  // covers the kNothing rows.
  EXPECT_EQ(translateWindowKey(GetParam().key, GetParam().modifiers), GetParam().expected);
}

// Without this the TEST_P above would have no cases to run. The lambda puts the row's name in
// place of an index, giving for example Keys/WindowKey.GivesTheBiosKeystroke/CtrlZ.
INSTANTIATE_TEST_SUITE_P(Keys, WindowKey, testing::ValuesIn(kWindowKeyCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

SDL_KeyboardEvent keyEvent(Uint32 type, Uint8 repeat, SDL_Scancode key) {
  SDL_KeyboardEvent event{};
  event.type = type;
  event.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.repeat = repeat;
  event.keysym.scancode = key;
  // Num Lock is on in every event, so a keypad key must give its digit. This shows that the
  // modifiers are taken from the event itself.
  event.keysym.mod = KMOD_NUM;
  return event;
}

TEST(WindowKeyEvent, KeyDownAndItsRepeatsTypeAndKeyUpDoesNot) {
  EXPECT_EQ(translateWindowKey(keyEvent(SDL_KEYDOWN, 0, SDL_SCANCODE_KP_1)), key('1', 0x4F));
  // A repeat of 1 marks a press generated by holding the key down; it must type the same character
  // as the first press.
  EXPECT_EQ(translateWindowKey(keyEvent(SDL_KEYDOWN, 1, SDL_SCANCODE_KP_1)), key('1', 0x4F));
  EXPECT_EQ(translateWindowKey(keyEvent(SDL_KEYUP, 0, SDL_SCANCODE_KP_1)), kNothing);
}

// The keypad's Up and the grey Up key reach the program as the same extended key.
TEST(WindowKeyEvent, BothUpKeysPollAsExtendedKey48) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  // Dereferencing needs a keystroke to be there; the KeypadEight and GreyUp rows above check that
  // both are. The two pushed differ in their character: 0x00 here, 0xE0 for the grey key.
  keys.push(*translateWindowKey(SDL_SCANCODE_KP_8, KMOD_NONE));
  keys.push(*translateWindowKey(SDL_SCANCODE_UP, KMOD_NONE));
  // Each poll takes one keystroke. Both characters mark an extended key, so only scan code 0x48 is
  // left to tell the program which key it was.
  EXPECT_EQ(keyboard.pollKey(), KeyText::extended(0x48));
  EXPECT_EQ(keyboard.pollKey(), KeyText::extended(0x48));
}

}  // namespace

}  // namespace orbitals
