// SPDX-License-Identifier: MIT
#include "adapters/browser/page_keys.h"

#include <algorithm>
#include <array>

#include "machine/console_keyboard.h"

namespace orbitals {

namespace {

// Turns a key's place on the page into the keystroke a PC stores, and decides whether the browser
// or the program gets it. A code is looked up among the letters, then in the table of other keys,
// and the key found goes with its modifiers to biosKeystroke(). The browser's claims are settled
// before any translation, and only what is left is judged by its keystroke. The list of codes
// comes from the same two tables, so a key added to either is both translated and listed.
struct KeyPlace {
  std::string_view code;
  PcKey key;
};

// The keys other than the letters, by the names KeyboardEvent.code gives their places.
constexpr KeyPlace kKeyPlaces[] = {
    {"Escape", PcKey::kEscape},
    {"Digit1", PcKey::k1},
    {"Digit2", PcKey::k2},
    {"Digit3", PcKey::k3},
    {"Digit4", PcKey::k4},
    {"Digit5", PcKey::k5},
    {"Digit6", PcKey::k6},
    {"Digit7", PcKey::k7},
    {"Digit8", PcKey::k8},
    {"Digit9", PcKey::k9},
    {"Digit0", PcKey::k0},
    {"Minus", PcKey::kMinus},
    {"Equal", PcKey::kEquals},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"BracketLeft", PcKey::kLeftBracket},
    {"BracketRight", PcKey::kRightBracket},
    {"Enter", PcKey::kEnter},
    {"Semicolon", PcKey::kSemicolon},
    {"Quote", PcKey::kApostrophe},
    {"Backquote", PcKey::kGrave},
    {"Backslash", PcKey::kBackslash},
    {"Comma", PcKey::kComma},
    {"Period", PcKey::kPeriod},
    {"Slash", PcKey::kSlash},
    {"Space", PcKey::kSpace},
    {"F1", PcKey::kF1},
    {"F2", PcKey::kF2},
    {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},
    {"F5", PcKey::kF5},
    {"F6", PcKey::kF6},
    {"F7", PcKey::kF7},
    {"F8", PcKey::kF8},
    {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},
    {"F11", PcKey::kF11},
    {"F12", PcKey::kF12},
    {"Insert", PcKey::kInsert},
    {"Home", PcKey::kHome},
    {"PageUp", PcKey::kPageUp},
    {"Delete", PcKey::kDelete},
    {"End", PcKey::kEnd},
    {"PageDown", PcKey::kPageDown},
    {"ArrowRight", PcKey::kRight},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowDown", PcKey::kDown},
    {"ArrowUp", PcKey::kUp},
    {"NumpadDivide", PcKey::kKeypadDivide},
    {"NumpadMultiply", PcKey::kKeypadMultiply},
    {"NumpadSubtract", PcKey::kKeypadMinus},
    {"NumpadAdd", PcKey::kKeypadPlus},
    {"NumpadEnter", PcKey::kKeypadEnter},
    {"Numpad0", PcKey::kKeypad0},
    {"Numpad1", PcKey::kKeypad1},
    {"Numpad2", PcKey::kKeypad2},
    {"Numpad3", PcKey::kKeypad3},
    {"Numpad4", PcKey::kKeypad4},
    {"Numpad5", PcKey::kKeypad5},
    {"Numpad6", PcKey::kKeypad6},
    {"Numpad7", PcKey::kKeypad7},
    {"Numpad8", PcKey::kKeypad8},
    {"Numpad9", PcKey::kKeypad9},
    {"NumpadDecimal", PcKey::kKeypadPeriod},
    {"PrintScreen", PcKey::kPrintScreen},
    {"Pause", PcKey::kPause},
    {"IntlBackslash", PcKey::kIsoBackslash},
    {"IntlRo", PcKey::kRo},
    {"IntlYen", PcKey::kYen},
};

// Must stay in alphabetical order: pcKeyAt() makes the letter from the index.
constexpr std::array<std::string_view, 26> kLetterCodes = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
    "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
};

// "KeyC" stands at index 2, so 'a' + 2 gives letterKey('c'). Codes must match exactly, case
// included; an unknown one gives nothing.
std::optional<PcKey> pcKeyAt(std::string_view code) {
  for (std::size_t letter = 0; letter < kLetterCodes.size(); ++letter) {
    if (kLetterCodes[letter] == code) return letterKey(static_cast<char>('a' + letter));
  }
  for (const KeyPlace& place : kKeyPlaces) {
    if (place.code == code) return place.key;
  }
  return std::nullopt;
}

// Compares whole codes, so "F1" does not match "F10".
bool isOneOf(std::string_view code, std::initializer_list<std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Chromium's, Firefox's and Safari's keys on Linux and Windows (the Meta ones never reach the page's keys).
bool isBrowsersKey(const PageKeyPress& press) {
  const std::string_view code = press.code;
  // Help, find again, reload, the address bar, caret browsing, the menu bar, full screen, the
  // developer tools, whatever else is held; Tab moves the focus, with Ctrl through the tabs.
  if (isOneOf(code, {"F1", "F3", "F5", "F6", "F7", "F10", "F11", "F12", "Tab"})) return true;
  const KeyModifiers held = press.modifiers;
  // Ctrl and Alt together are AltGr on many layouts: that types, it is no shortcut.
  if (held.ctrl && !held.alt) {
    // The prefixes cover all letters and the digits of the main row; the keypad's keys begin with
    // "Numpad" and are named one by one. Ctrl+C is thus the browser's, while Ctrl+Alt+C passes
    // this test and the next and is left to the program.
    return code.starts_with("Key") || code.starts_with("Digit") ||
           isOneOf(code, {"Minus", "Equal", "NumpadAdd", "NumpadSubtract", "Numpad0", "PageUp", "PageDown", "F4"});
  }
  // Here only three letters are given up, so Alt+A goes on to be translated. Shift and the locks
  // play no part in either test.
  if (held.alt && !held.ctrl) {
    return isOneOf(code, {"ArrowLeft", "ArrowRight", "Home", "F4", "KeyD", "KeyE", "KeyF"});
  }
  return false;
}

}  // namespace

// Gives nothing in two cases: the place is in neither table, or biosKeystroke() has no keystroke
// for the key with these modifiers.
std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press) {
  const std::optional<PcKey> key = pcKeyAt(press.code);
  if (!key) return std::nullopt;
  return biosKeystroke(*key, press.modifiers);
}

// The order matters: F5 is in the table as well, so without the early return it would be judged by
// its keystroke instead of being left to the browser.
PageKeyUse pageKeyUse(const PageKeyPress& press) {
  if (isBrowsersKey(press)) return PageKeyUse::kBrowsers;
  const std::optional<PcKeystroke> keystroke = translatePageKey(press);
  if (!keystroke || isIgnoredKeystroke(*keystroke, kPageKeyboardIsEnhanced)) return PageKeyUse::kIgnored;
  return PageKeyUse::kTaken;
}

// The views point at string literals, so they stay good after the vector is gone.
std::vector<std::string_view> pageKeyCodes() {
  std::vector<std::string_view> codes(kLetterCodes.begin(), kLetterCodes.end());
  for (const KeyPlace& place : kKeyPlaces) codes.push_back(place.code);
  return codes;
}

}  // namespace orbitals
