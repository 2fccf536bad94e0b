// SPDX-License-Identifier: MIT
#include "adapters/sdl/window_keys.h"

namespace orbitals {

namespace {

// Turns a key press in an SDL window into the keystroke for the key buffer, keeping no state
// between calls. The event overload drops everything but key-down events and hands scan code and
// modifiers to the other overload, which finds the PC key through pcKeyAt and lets biosKeystroke
// combine it with the modifiers. Letters are found by arithmetic on the scan code, other keys in
// the table below, and a key found in neither gives nothing.
struct KeyPlace {
  SDL_Scancode scanCode;
  PcKey key;
};

// The keys other than the letters, by their place.
constexpr KeyPlace kKeyPlaces[] = {
    {SDL_SCANCODE_ESCAPE, PcKey::kEscape},
    {SDL_SCANCODE_1, PcKey::k1},
    {SDL_SCANCODE_2, PcKey::k2},
    {SDL_SCANCODE_3, PcKey::k3},
    {SDL_SCANCODE_4, PcKey::k4},
    {SDL_SCANCODE_5, PcKey::k5},
    {SDL_SCANCODE_6, PcKey::k6},
    {SDL_SCANCODE_7, PcKey::k7},
    {SDL_SCANCODE_8, PcKey::k8},
    {SDL_SCANCODE_9, PcKey::k9},
    {SDL_SCANCODE_0, PcKey::k0},
    {SDL_SCANCODE_MINUS, PcKey::kMinus},
    {SDL_SCANCODE_EQUALS, PcKey::kEquals},
    {SDL_SCANCODE_BACKSPACE, PcKey::kBackspace},
    {SDL_SCANCODE_TAB, PcKey::kTab},
    {SDL_SCANCODE_LEFTBRACKET, PcKey::kLeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, PcKey::kRightBracket},
    {SDL_SCANCODE_RETURN, PcKey::kEnter},
    {SDL_SCANCODE_SEMICOLON, PcKey::kSemicolon},
    {SDL_SCANCODE_APOSTROPHE, PcKey::kApostrophe},
    {SDL_SCANCODE_GRAVE, PcKey::kGrave},
    {SDL_SCANCODE_BACKSLASH, PcKey::kBackslash},
    {SDL_SCANCODE_COMMA, PcKey::kComma},
    {SDL_SCANCODE_PERIOD, PcKey::kPeriod},
    {SDL_SCANCODE_SLASH, PcKey::kSlash},
    {SDL_SCANCODE_SPACE, PcKey::kSpace},
    {SDL_SCANCODE_F1, PcKey::kF1},
    {SDL_SCANCODE_F2, PcKey::kF2},
    {SDL_SCANCODE_F3, PcKey::kF3},
    {SDL_SCANCODE_F4, PcKey::kF4},
    {SDL_SCANCODE_F5, PcKey::kF5},
    {SDL_SCANCODE_F6, PcKey::kF6},
    {SDL_SCANCODE_F7, PcKey::kF7},
    {SDL_SCANCODE_F8, PcKey::kF8},
    {SDL_SCANCODE_F9, PcKey::kF9},
    {SDL_SCANCODE_F10, PcKey::kF10},
    {SDL_SCANCODE_F11, PcKey::kF11},
    {SDL_SCANCODE_F12, PcKey::kF12},
    {SDL_SCANCODE_INSERT, PcKey::kInsert},
    {SDL_SCANCODE_HOME, PcKey::kHome},
    {SDL_SCANCODE_PAGEUP, PcKey::kPageUp},
    {SDL_SCANCODE_DELETE, PcKey::kDelete},
    {SDL_SCANCODE_END, PcKey::kEnd},
    {SDL_SCANCODE_PAGEDOWN, PcKey::kPageDown},
    {SDL_SCANCODE_RIGHT, PcKey::kRight},
    {SDL_SCANCODE_LEFT, PcKey::kLeft},
    {SDL_SCANCODE_DOWN, PcKey::kDown},
    {SDL_SCANCODE_UP, PcKey::kUp},
    {SDL_SCANCODE_KP_DIVIDE, PcKey::kKeypadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, PcKey::kKeypadMultiply},
    {SDL_SCANCODE_KP_MINUS, PcKey::kKeypadMinus},
    {SDL_SCANCODE_KP_PLUS, PcKey::kKeypadPlus},
    {SDL_SCANCODE_KP_ENTER, PcKey::kKeypadEnter},
    {SDL_SCANCODE_KP_0, PcKey::kKeypad0},
    {SDL_SCANCODE_KP_1, PcKey::kKeypad1},
    {SDL_SCANCODE_KP_2, PcKey::kKeypad2},
    {SDL_SCANCODE_KP_3, PcKey::kKeypad3},
    {SDL_SCANCODE_KP_4, PcKey::kKeypad4},
    {SDL_SCANCODE_KP_5, PcKey::kKeypad5},
    {SDL_SCANCODE_KP_6, PcKey::kKeypad6},
    {SDL_SCANCODE_KP_7, PcKey::kKeypad7},
    {SDL_SCANCODE_KP_8, PcKey::kKeypad8},
    {SDL_SCANCODE_KP_9, PcKey::kKeypad9},
    {SDL_SCANCODE_KP_PERIOD, PcKey::kKeypadPeriod},
    {SDL_SCANCODE_PRINTSCREEN, PcKey::kPrintScreen},
    {SDL_SCANCODE_PAUSE, PcKey::kPause},
};
// pcKeyAt counts letters from SDL_SCANCODE_A, which needs A to Z to span exactly 26 consecutive
// codes.
static_assert(SDL_SCANCODE_Z - SDL_SCANCODE_A == 25);

std::optional<PcKey> pcKeyAt(SDL_Scancode pressed) {
  if (pressed >= SDL_SCANCODE_A && pressed <= SDL_SCANCODE_Z) {
    // SDL_SCANCODE_D is 3 past SDL_SCANCODE_A, so it gives 'a' + 3 = 'd'. The position decides,
    // not the user's layout: the key an AZERTY keyboard labels A reports SDL_SCANCODE_Q and gives
    // 'q'.
    return letterKey(static_cast<char>('a' + (pressed - SDL_SCANCODE_A)));
  }
  // Each scan code is listed once, so the order of the table does not affect the result.
  for (const KeyPlace& place : kKeyPlaces) {
    if (place.scanCode == pressed) return place.key;
  }
  // Shift, Ctrl, Alt and the lock keys end here when pressed: they count only as modifiers of
  // another key.
  return std::nullopt;
}

}  // namespace

std::optional<PcKeystroke> translateWindowKey(SDL_Scancode pressed, Uint16 modifiers) {
  const std::optional<PcKey> key = pcKeyAt(pressed);
  if (!key) return std::nullopt;
  // Each KMOD mask used here for Shift, Ctrl and Alt joins the left and right key's bits, so
  // either side counts: right Shift alone is 2, and 2 & 3 is not 0.
  return biosKeystroke(*key, {.shift = (modifiers & KMOD_SHIFT) != 0,
                              .ctrl = (modifiers & KMOD_CTRL) != 0,
                              .alt = (modifiers & KMOD_ALT) != 0,
                              .capsLock = (modifiers & KMOD_CAPS) != 0,
                              .numLock = (modifiers & KMOD_NUM) != 0});
}

std::optional<PcKeystroke> translateWindowKey(const SDL_KeyboardEvent& event) {
  // Without this test a release would store the keystroke a second time. The repeat count is not
  // looked at, so a held key gives a keystroke for each repeat event.
  if (event.type != SDL_KEYDOWN) return std::nullopt;
  return translateWindowKey(event.keysym.scancode, event.keysym.mod);
}

}  // namespace orbitals
