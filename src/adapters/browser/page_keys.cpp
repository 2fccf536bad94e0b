// SPDX-License-Identifier: MIT
#include "adapters/browser/page_keys.h"

#include <string_view>

namespace {

struct KeyPlace {
  std::string_view code;
  PcKey key;
};

// The keys other than the letters, by the names KeyboardEvent.code gives their places.
constexpr KeyPlace kKeyPlaces[] = {
    {"Escape", PcKey::kEscape}, {"Digit1", PcKey::k1}, {"Digit2", PcKey::k2}, {"Digit3", PcKey::k3},
    {"Digit4", PcKey::k4}, {"Digit5", PcKey::k5}, {"Digit6", PcKey::k6}, {"Digit7", PcKey::k7},
    {"Digit8", PcKey::k8}, {"Digit9", PcKey::k9}, {"Digit0", PcKey::k0}, {"Minus", PcKey::kMinus},
    {"Equal", PcKey::kEquals}, {"Backspace", PcKey::kBackspace}, {"Tab", PcKey::kTab},
    {"BracketLeft", PcKey::kLeftBracket}, {"BracketRight", PcKey::kRightBracket}, {"Enter", PcKey::kEnter},
    {"Semicolon", PcKey::kSemicolon}, {"Quote", PcKey::kApostrophe}, {"Backquote", PcKey::kGrave},
    {"Backslash", PcKey::kBackslash}, {"Comma", PcKey::kComma}, {"Period", PcKey::kPeriod},
    {"Slash", PcKey::kSlash}, {"Space", PcKey::kSpace}, {"F1", PcKey::kF1}, {"F2", PcKey::kF2},
    {"F3", PcKey::kF3}, {"F4", PcKey::kF4}, {"F5", PcKey::kF5}, {"F6", PcKey::kF6}, {"F7", PcKey::kF7},
    {"F8", PcKey::kF8}, {"F9", PcKey::kF9}, {"F10", PcKey::kF10}, {"F11", PcKey::kF11}, {"F12", PcKey::kF12},
    {"Insert", PcKey::kInsert}, {"Home", PcKey::kHome}, {"PageUp", PcKey::kPageUp}, {"Delete", PcKey::kDelete},
    {"End", PcKey::kEnd}, {"PageDown", PcKey::kPageDown}, {"ArrowRight", PcKey::kRight},
    {"ArrowLeft", PcKey::kLeft}, {"ArrowDown", PcKey::kDown}, {"ArrowUp", PcKey::kUp},
    {"NumpadDivide", PcKey::kKeypadDivide}, {"NumpadMultiply", PcKey::kKeypadMultiply},
    {"NumpadSubtract", PcKey::kKeypadMinus}, {"NumpadAdd", PcKey::kKeypadPlus},
    {"NumpadEnter", PcKey::kKeypadEnter}, {"Numpad0", PcKey::kKeypad0}, {"Numpad1", PcKey::kKeypad1},
    {"Numpad2", PcKey::kKeypad2}, {"Numpad3", PcKey::kKeypad3}, {"Numpad4", PcKey::kKeypad4},
    {"Numpad5", PcKey::kKeypad5}, {"Numpad6", PcKey::kKeypad6}, {"Numpad7", PcKey::kKeypad7},
    {"Numpad8", PcKey::kKeypad8}, {"Numpad9", PcKey::kKeypad9}, {"NumpadDecimal", PcKey::kKeypadPeriod},
    {"PrintScreen", PcKey::kPrintScreen}, {"Pause", PcKey::kPause},
};

std::optional<PcKey> pcKeyAt(std::string_view code) {
  // "KeyA" to "KeyZ"
  if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z') {
    return letterKey(static_cast<char>(code[3] - 'A' + 'a'));
  }
  for (const KeyPlace& place : kKeyPlaces) {
    if (place.code == code) return place.key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press) {
  const std::optional<PcKey> key = pcKeyAt(press.code);
  if (!key) return std::nullopt;
  return biosKeystroke(*key, press.modifiers);
}
