// SPDX-License-Identifier: MIT
#include "app/run_loop.h"

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <utility>

#include "adapters/posix/floating_point_traps.h"
#include "adapters/posix/posix_run_control.h"

// Alternates two steps for as long as the program waits: pump() does what is due and sleep()
// blocks in poll() until there is more. nextUpdate_ ties them together: pump() stores when the
// picture next needs updating, and the following sleep() wakes by then.
RunLoop::RunLoop(FallbackPresenter& presenter, TerminalInput* terminalInput, SignalPipe& signals,
                 std::function<void(int)> endRun)
    : presenter_(presenter), terminalInput_(terminalInput), signals_(signals), endRun_(std::move(endRun)) {}

void RunLoop::pump() {
  const FloatingPointTrapsOff trapsOff;
  handleSignals();
  // Read after the signals: a SIGTSTP may have stopped the process for a long time, and an earlier
  // reading would be stale.
  const Clock::time_point now = Clock::now();
  if (terminalInput_ != nullptr) terminalInput_->readAvailable(now);
  nextUpdate_ = presenter_.update(now);
  if (presenter_.closeRequested()) endRun_(kNormalExitStatus);
}

void RunLoop::handleSignals() {
  while (const int signal = signals_.take()) {
    switch (signal) {
      case SIGWINCH:
        presenter_.redrawTerminalWhole();
        break;
      case SIGTSTP:
        giveBackTerminal();
        raise(SIGSTOP);  // the stop that SIGTSTP's default action would make; SIGCONT follows
        break;
      case SIGCONT:
        // Also after a stop the program did not see coming (SIGSTOP): the shell may have
        // set the terminal's mode meanwhile.
        takeTerminal();
        break;
      default:
        // SIGINT, which is 2, gives 130.
        endRun_(128 + signal);
    }
  }
}

void RunLoop::giveBackTerminal() {
  presenter_.suspendTerminal();
  if (terminalInput_ != nullptr) terminalInput_->suspend();
}

void RunLoop::takeTerminal() {
  if (terminalInput_ != nullptr) terminalInput_->resume();
  presenter_.resumeTerminal();
}

void RunLoop::waitAndPump() {
  // May end with nothing new, so callers check again for what they wait for.
  sleep(-1);
  pump();
}

void RunLoop::waitUntilReadable(int fd) {
  if (fd < 0) return;
  pump();
  while (!sleep(fd)) pump();
}

PacingClock::Duration RunLoop::now() { return Clock::now().time_since_epoch(); }

void RunLoop::waitUntil(Duration deadline) {
  const Clock::time_point until{std::chrono::duration_cast<Clock::duration>(deadline)};
  // Pumps even when the deadline has passed, so a late program still takes keys and signals.
  pump();
  while (Clock::now() < until) {
    sleep(-1, until);
    pump();
  }
}

bool RunLoop::sleep(int fd, Clock::time_point until) {
  const FloatingPointTrapsOff trapsOff;
  pollfd watched[4];
  int count = 0;
  // A negative descriptor keeps its place: poll() skips it and sets its revents to 0.
  auto watch = [&](int descriptor) {
    watched[count] = {descriptor, POLLIN, 0};
    return count++;
  };
  watch(signals_.descriptor());
  watch(presenter_.windowEventDescriptor());
  const int terminal = watch(terminalInput_ != nullptr && !terminalGone_ ? terminalInput_->descriptor() : -1);
  const int waited = watch(fd);

  Clock::time_point wakeUp = std::min(nextUpdate_, until);
  if (terminalInput_ != nullptr) wakeUp = std::min(wakeUp, terminalInput_->deadline());
  int timeoutMs = -1;
  if (wakeUp != Clock::time_point::max()) {
    // Rounded up: 0.4 ms rounded down to 0 would make poll() return at once, again and again.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeUp - Clock::now()).count();
    timeoutMs = static_cast<int>(std::clamp<decltype(left)>(left, 0, 1000));
  }
  if (poll(watched, count, timeoutMs) <= 0) return false;
  if ((watched[terminal].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminalGone_ = true;
  // Hang-ups and errors count too, so that a wait on a dead descriptor ends.
  return watched[waited].revents != 0;
}
