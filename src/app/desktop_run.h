// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "adapters/posix/descriptor_output.h"
#include "adapters/posix/descriptor_wait.h"
#include "adapters/posix/error_console.h"
#include "adapters/posix/local_clock.h"
#include "adapters/posix/redirected_keyboard.h"
#include "adapters/posix/run_state.h"
#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/controlling_terminal.h"
#include "adapters/terminal/terminal_input.h"
#include "app/display_activity.h"
#include "app/fallback_presenter.h"
#include "app/options.h"
#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "machine/event_pump.h"
#include "machine/key_buffer.h"
#include "machine/pacing_clock.h"
#include "machine/run_control.h"

namespace orbitals {

// The run of the demo on the desktop, from its start to its end: it owns the machine (the
// display and the display's own activity beside the program, the presenter, the keyboards,
// the signal pipe, the clock) and is the program's run control and event pump, on the
// program's thread, which runs with floating-point traps on.
//
// Every end of the run, from the program (endRun, raiseRunError), from the display (a stop
// signal, the window closed) or from a failure, goes through end(): the one list of what is
// given back, in order, and then the process's end with the exit status.
class DesktopRun final : public RunControl, public EventPump, public DescriptorWait, public PacingClock {
 public:
  explicit DesktopRun(const DemoOptions& options);
  DesktopRun(const DesktopRun&) = delete;
  DesktopRun& operator=(const DesktopRun&) = delete;

  // Starts the machine and runs the program; the process ends with the run.
  [[noreturn]] void run();

  [[noreturn]] void endRun() override;
  // The report (see ErrorConsole), on the console the prompt and a new key, then the end
  // with status 1, as every end after it.
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation location) override;
  ErrorLocation locationOf(const void* codeAddress) const override;
  // Where the processor traps (kFloatingPointFaultsTrap).
  bool floatingPointFaultsTrap() const override;

  // What the display has sent, and the picture when it asks; an end it found ends the run.
  void pump() override;
  void waitAndPump() override;
  void waitUntilReadable(int fd) override;
  Duration now() override;
  void waitUntil(Duration deadline) override;

 private:
  // In order: the picture taken away (the window closed, the terminal's screen back), the
  // display's thread ended, the report or the rate repeated on the console (the terminal's
  // normal screen, the terminal the window was started from), the terminal's mode back,
  // the signals' default actions back; `reason` on standard error; the process's end.
  [[noreturn]] void end(int exitStatus, std::string_view reason = {});
  Keyboard& keyboard();

  DemoOptions options_;
  RunState state_;
  std::optional<SignalPipe> signals_;
  std::optional<ControllingTerminal> terminal_;  // where the picture goes when it is no window
  DisplayActivity activity_;
  FallbackPresenter presenter_;
  std::unique_ptr<TerminalInput> terminalInput_;
  DescriptorOutput standardOutput_;
  Display display_;
  ErrorConsole errorConsole_;
  KeyBuffer keys_;
  ConsoleKeyboard consoleKeyboard_;
  RedirectedKeyboard redirectedKeyboard_;
  LocalClock clock_;
  bool errorRaised_ = false;
};

}  // namespace orbitals
