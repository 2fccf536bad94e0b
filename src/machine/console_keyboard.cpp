// SPDX-License-Identifier: MIT
#include "machine/console_keyboard.h"

namespace orbitals {

namespace {

// The entry the keyboard stores for Ctrl-Break.
constexpr PcKeystroke kCtrlBreak{0x00, 0x00};
// The scan code of the enhanced keyboard's keypad Enter and keypad slash.
constexpr std::uint8_t kKeypadScanCode = 0xE0;

// Both ends belong to the range.
struct ScanCodeRange {
  std::uint8_t first;
  std::uint8_t last;
};

// 0x4A, for example, falls between two ranges and is not recognised.
constexpr ScanCodeRange kRecognisedScanCodes[] = {
    {0x03, 0x03}, {0x0F, 0x19}, {0x1E, 0x26}, {0x2C, 0x32}, {0x3B, 0x44},
    {0x47, 0x49}, {0x4B, 0x4B}, {0x4D, 0x4D}, {0x4F, 0x8C},
};

// Ctrl-Break, with character 0, counts as extended too, so callers must test for it first.
bool isExtended(PcKeystroke key, bool enhancedKeyboard) {
  if (key.character == 0x00) return true;
  return enhancedKeyboard && (key.character == 0xE0 || key.character == 0xF0) && key.scanCode != kKeypadScanCode;
}

}  // namespace

bool isRecognisedScanCode(std::uint8_t scanCode) {
  for (const ScanCodeRange& range : kRecognisedScanCodes) {
    if (scanCode >= range.first && scanCode <= range.last) return true;
  }
  return false;
}

bool isIgnoredKeystroke(PcKeystroke key, bool enhancedKeyboard) {
  // Ctrl-Break's scan code 0 is in no range; without the first test it would count as ignored.
  return key != kCtrlBreak && isExtended(key, enhancedKeyboard) && !isRecognisedScanCode(key.scanCode);
}

ConsoleKeyboard::ConsoleKeyboard(KeyBuffer& keys, EventPump& events, bool enhancedKeyboard)
    : keys_(keys), events_(events), enhancedKeyboard_(enhancedKeyboard) {}

// Pumps once and never sleeps. Ctrl-Break is skipped, and the next keystroke is looked at in the
// same call.
KeyText ConsoleKeyboard::pollKey() {
  events_.pump();
  for (;;) {
    std::optional<PcKeystroke> key = keys_.take();
    if (!key) return KeyText::none();
    if (*key == kCtrlBreak) continue;
    if (!isExtended(*key, enhancedKeyboard_)) return KeyText::character(key->character);
    if (isRecognisedScanCode(key->scanCode)) return KeyText::extended(key->scanCode);
    // The unrecognised keystroke is used up and ends the poll; those behind it stay for the next
    // call.
    return KeyText::none();
  }
}

// Ctrl-Break and recognised extended keys both come back as character 0, without a scan code;
// unrecognised ones are dropped and the wait goes on.
KeyText ConsoleKeyboard::waitKey() {
  events_.pump();
  for (;;) {
    std::optional<PcKeystroke> next = keys_.take();
    if (!next) {
      events_.waitAndPump();
      continue;
    }
    const PcKeystroke key = *next;
    if (key == kCtrlBreak) return KeyText::character(0x00);
    if (!isExtended(key, enhancedKeyboard_)) return KeyText::character(key.character);
    if (isRecognisedScanCode(key.scanCode)) return KeyText::character(0x00);
  }
}

void ConsoleKeyboard::waitForNewKeystroke() {
  events_.pump();
  // After the pump, so that keystrokes already on their way are dropped too and cannot pass for
  // the new one.
  keys_.clear();
  while (!keys_.take()) events_.waitAndPump();
}

}  // namespace orbitals
