#pragma once

#include <functional>

#include "adapters/posix/descriptor_wait.h"
#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/terminal_input.h"
#include "app/fallback_presenter.h"
#include "machine/event_pump.h"

// The machine's side of the run, on the program's one thread: whenever the program polls
// or waits for a key, this takes the terminal's bytes and the window's events, redraws the
// screen when due and carries out the signals. Asleep, it waits in poll() on everything
// that can wake it: the signal pipe, the terminal, the X connection, the descriptor waited
// for, and the time of the next drawing owed.
//
// The window closed ends the run with status 0, SIGINT, SIGTERM and SIGHUP with 128 + the
// signal; SIGWINCH and SIGCONT have the terminal picture drawn whole, SIGTSTP stops the
// process. Calls into the libraries are made with the floating-point traps off.
class RunLoop final : public EventPump, public DescriptorWait {
 public:
  using Clock = Presenter::Clock;

  // terminalInput may be null (standard input is no terminal). endRun gives the console
  // back and ends the run with the exit status; it does not return.
  RunLoop(FallbackPresenter& presenter, TerminalInput* terminalInput, SignalPipe& signals,
          std::function<void(int exitStatus)> endRun);

  void pump() override;
  void waitAndPump() override;
  void waitUntilReadable(int fd) override;

 private:
  void handleSignals();
  // Sleeps until something to pump comes in or falls due, or `fd` (if not negative) turns
  // readable; true in the last case.
  bool sleep(int fd);

  FallbackPresenter& presenter_;
  TerminalInput* terminalInput_;
  SignalPipe& signals_;
  std::function<void(int)> endRun_;
  Clock::time_point nextUpdate_ = Clock::time_point::max();
  bool terminalGone_ = false;  // hung up: it would wake every sleep at once
};
