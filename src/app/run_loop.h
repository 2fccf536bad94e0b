// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "adapters/posix/descriptor_wait.h"
#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/terminal_input.h"
#include "app/fallback_presenter.h"
#include "machine/event_pump.h"
#include "machine/pacing_clock.h"

// The machine's side of the run, on the program's one thread: whenever the program polls
// or waits for a key, this takes the terminal's bytes and the window's events, redraws the
// screen when due and carries out the signals. Asleep, it waits in poll() on everything
// that can wake it: the signal pipe, the terminal, the X connection, the descriptor waited
// for, and the time of the next drawing owed.
//
// The window closed ends the run with status 0, SIGINT, SIGTERM and SIGHUP with 128 + the
// signal; SIGWINCH has the terminal picture drawn whole. SIGTSTP gives the terminal back
// (its normal screen, its own mode) and stops the process; SIGCONT takes it again and
// draws the picture whole. Waiting for a frame's time (PacingClock) pumps like every other
// wait. Calls into the libraries are made with the floating-point traps off.
class RunLoop final : public EventPump, public DescriptorWait, public PacingClock {
 public:
  using Clock = Presenter::Clock;

  // terminalInput may be null (standard input is no terminal). endRun gives the console
  // back and ends the run with the exit status; it does not return.
  RunLoop(FallbackPresenter& presenter, TerminalInput* terminalInput, SignalPipe& signals,
          std::function<void(int exitStatus)> endRun);

  void pump() override;
  void waitAndPump() override;
  void waitUntilReadable(int fd) override;
  Duration now() override;
  void waitUntil(Duration deadline) override;

 private:
  void handleSignals();
  void giveBackTerminal();
  void takeTerminal();
  // Sleeps until something to pump comes in or falls due, `until` comes, or `fd` (if not
  // negative) turns readable; true in the last case.
  bool sleep(int fd, Clock::time_point until = Clock::time_point::max());

  FallbackPresenter& presenter_;
  TerminalInput* terminalInput_;
  SignalPipe& signals_;
  std::function<void(int)> endRun_;
  Clock::time_point nextUpdate_ = Clock::time_point::max();
  bool terminalGone_ = false;  // hung up: it would wake every sleep at once
};
