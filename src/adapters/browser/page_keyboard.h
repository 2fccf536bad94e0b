#pragma once

#include "machine/console_keyboard.h"
#include "machine/key_buffer.h"

// The keyboard of the page: the keys pressed on it, as a PC with a US layout stores them, taken
// by the console keyboard's rules. Every poll and every wait gives way to the browser, which
// draws the canvas and delivers the key presses meanwhile.
class PageKeyboard final : public Keyboard {
 public:
  PageKeyboard();

  KeyText pollKey() override;
  KeyText waitKey() override;
  // Drops every keystroke waiting and waits for one new one: the prompt after an error report.
  void waitForNewKey();

 private:
  void takeKeyPresses();
  void waitUntilKeyWaiting();

  KeyBuffer keys_;
  ConsoleKeyboard console_;
};
