// SPDX-License-Identifier: MIT
#pragma once

#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "machine/keyboard.h"

namespace orbitals {

// The console's keyboard, which also tells the page when the program waits for its key (after
// the rate) and what the screen then says, for the page's words.
class PageKeyboard final : public Keyboard {
 public:
  PageKeyboard(ConsoleKeyboard& console, const Display& display) : console_(console), display_(display) {}

  KeyText pollKey() override { return console_.pollKey(); }
  KeyText waitKey() override;

 private:
  ConsoleKeyboard& console_;
  const Display& display_;
};

}  // namespace orbitals
