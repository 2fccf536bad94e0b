// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "machine/display.h"
#include "machine/run_control.h"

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

// The ends of the run. Both start by resetting the floating-point unit (traps off: only
// library code follows) and end in the finish hook.
//  - waitForNewKey: empties the key buffer and waits for one new keystroke, without echo;
//    used for the prompt after an error report on the console.
//  - finishRun: ends the run with the given exit status (presenter and terminal given back,
//    the process's end); never returns.
class PosixRunControl final : public RunControl {
 public:
  // display: the screen that shows the report when standard output is the console.
  PosixRunControl(RunState state, Display& display, std::function<void()> waitForNewKey,
                  std::function<void(int exitStatus)> finishRun);

  // Nothing written; exit status 0.
  [[noreturn]] void endRun() override;
  // The report on standard output. When that is the console and the picture is shown, the
  // report is written over the picture as the console shows text there, and again on the
  // console's own screen once it is given back, so that it can still be read. On the
  // console (input and output both) the prompt "Hit any key to return to system" and a
  // key come in between. Exit status 1.
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation location) override;
  // Every other end of the run (the window closed, a signal): with exitStatus, or with 1
  // once a run-time error has been raised, and the report on the console's screen then.
  [[noreturn]] void endWith(int exitStatus);
  // The address's distance from the executable's load address (locationOfAddress).
  ErrorLocation locationOf(const void* codeAddress) const override;
  // Where the processor traps (kFloatingPointFaultsTrap).
  bool floatingPointFaultsTrap() const override;

 private:
  [[noreturn]] void finish(int exitStatus);

  RunState state_;
  Display& display_;
  bool errorRaised_ = false;
  std::string reportToRepeat_;  // written over the picture; again once the console is back
  std::function<void()> waitForNewKey_;
  std::function<void(int)> finishRun_;
};
