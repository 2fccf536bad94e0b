// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// What the start of the run found; fixed afterwards.
struct RunState {
  bool inputIsConsole = false;   // standard input is a terminal
  bool outputIsConsole = false;  // standard output is a terminal (not a file, pipe or /dev/null)
  bool enhancedKeyboard = true;  // our keyboards report the enhanced keys
};

// Exit statuses of the ends of the run. A stop signal ends it with 128 + the signal's number.
constexpr int kNormalExitStatus = 0;
constexpr int kRunErrorExitStatus = 1;

// The start of the run: notes the RunState, resets the floating-point unit, ignores SIGPIPE
// (a standard output whose reader went away never kills the run) and installs the SIGFPE
// handler (see runWithFloatingPointTraps).
RunState startRun();

}  // namespace orbitals
