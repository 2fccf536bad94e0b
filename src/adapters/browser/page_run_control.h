// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "machine/run_control.h"

namespace orbitals {

// The ends of a run on the page. The page is the console: an error report and its prompt are
// drawn over the last picture, and a new key ends the prompt (with no picture, as when the
// page has no canvas, the page's text alone gives the report). Either end gives the console back
// (the canvas black), tells the page how the run ended, and ends the program.
class PageRunControl final : public RunControl {
 public:
  PageRunControl(Display& display, ConsoleKeyboard& keyboard);

  [[noreturn]] void endRun() override;
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation location) override;
  // The offset in the WebAssembly module's code of the point that asks.
  ErrorLocation locationOf(const void* codeAddress) const override;
  // WebAssembly's arithmetic has no traps.
  bool floatingPointFaultsTrap() const override { return false; }

 private:
  [[noreturn]] void finish(const std::string& report);

  Display& display_;
  ConsoleKeyboard& keyboard_;
};

}  // namespace orbitals
