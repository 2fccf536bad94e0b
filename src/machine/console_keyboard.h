// SPDX-License-Identifier: MIT
#pragma once

#include "machine/event_pump.h"
#include "machine/key_buffer.h"
#include "machine/keyboard.h"

namespace orbitals {

// Whether the keyboard reports this scan code of an extended keystroke as a key the program
// knows: Ctrl+2, Shift+Tab, Alt+letters, the function keys in all their forms, the cursor and
// editing keys, their Ctrl forms, Ctrl+PrtSc, Alt with the top row of digits, minus and equals.
bool isRecognisedScanCode(std::uint8_t scanCode);

// Whether the key poll and the key wait both drop this keystroke: an extended keystroke whose
// scan code is not recognised (Ctrl-Break aside, which ends the wait). With enhancedKeyboard,
// keystrokes with character E0h or F0h are extended too, as the grey keys report them.
bool isIgnoredKeystroke(PcKeystroke key, bool enhancedKeyboard);

// The keyboard when standard input is the console: keystrokes are taken from the key buffer
// that the window or the terminal fills when `events` pumps.
class ConsoleKeyboard : public Keyboard {
 public:
  // enhancedKeyboard: keystrokes with character E0h or F0h count as extended keys too,
  // as the enhanced keyboard's grey cursor and editing keys report them.
  ConsoleKeyboard(KeyBuffer& keys, EventPump& events, bool enhancedKeyboard);

  KeyText pollKey() override;
  KeyText waitKey() override;
  // Drops every keystroke that has come in and waits for a new one of any kind, for a
  // prompt that wants a new key.
  void waitForNewKeystroke();

 private:
  KeyBuffer& keys_;
  EventPump& events_;
  bool enhancedKeyboard_;
};

}  // namespace orbitals
