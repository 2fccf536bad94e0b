// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "adapters/posix/run_state.h"
#include "machine/display.h"
#include "machine/run_control.h"

namespace orbitals {

// Where the report of a run-time error goes and what follows it: standard output; when
// that is the console showing the picture, over the picture as the console shows text
// there, and again on the console's own screen once it is given back, so that it can still
// be read. On the console (input and output both) the prompt "Hit any key to return to
// system" follows, and a key is waited for.
class ErrorConsole {
 public:
  // display: the screen that shows the report when standard output is the console.
  ErrorConsole(RunState state, Display& display) : state_(state), display_(display) {}

  // Writes the report; true when the prompt followed and a new key is to be waited for,
  // after which endPrompt() ends its line.
  bool report(RunError code, ErrorLocation location);
  void endPrompt();
  // Once the console is given back: the report again when it was written over the picture.
  void repeatOnTheConsole();

 private:
  void writeToConsole(std::string_view text);

  RunState state_;
  Display& display_;
  bool overThePicture_ = false;
  std::string reportToRepeat_;
};

}  // namespace orbitals
