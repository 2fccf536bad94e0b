// SPDX-License-Identifier: MIT
#include "app/desktop_run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "adapters/posix/floating_point_traps.h"
#include "renderer/animation_driver.h"

namespace orbitals {

namespace {

constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(200);

// The process's settings for the run, before anything starts.
RunState startDesktopRun() {
  // Without a graphics card the window is drawn by Mesa's software rasterizer, whose
  // thread per core competes with the program for the frame rate; one thread draws the
  // window's single picture easily. A user's own setting stands.
  setenv("LP_NUM_THREADS", "1", 0);
  // The terminal shows what the locale's character set can: block symbols only in UTF-8.
  std::setlocale(LC_CTYPE, "");
  return startRun();
}

}  // namespace

DesktopRun::DesktopRun(const DemoOptions& options)
    : options_(options),
      state_(startDesktopRun()),
      signals_(std::in_place),
      // The picture goes to the terminal the user sees even when standard output is redirected.
      terminal_(ControllingTerminal::find()),
      presenter_(activity_.typedKeys(), terminal_ ? terminal_->fd() : -1),
      standardOutput_(STDOUT_FILENO),
      display_(activity_, state_.outputIsConsole, standardOutput_),
      errorConsole_(state_, display_),
      consoleKeyboard_(keys_, *this, state_.enhancedKeyboard),
      redirectedKeyboard_(STDIN_FILENO, *this, *this) {}

Keyboard& DesktopRun::keyboard() {
  if (state_.inputIsConsole) return consoleKeyboard_;
  return redirectedKeyboard_;
}

void DesktopRun::run() {
  if (signals_->descriptor() < 0)
    end(kRunErrorExitStatus, "cannot start: no pipe for the signals (too many open files?)");
  if (state_.inputIsConsole) {
    terminalInput_ = TerminalInput::start(STDIN_FILENO, activity_.typedKeys());
    if (!terminalInput_)
      end(kRunErrorExitStatus, std::string("cannot set up the terminal's keyboard: ") + std::strerror(errno));
  }
  // Started before the traps are on, which a new thread would take over.
  if (!activity_.start(presenter_, terminalInput_.get(), *signals_))
    end(kRunErrorExitStatus, std::string("cannot start the display: ") + std::strerror(errno));
  try {
    AnimationDriver driver(display_, keyboard(), clock_, *this, *this, options_.watch);
    runWithFloatingPointTraps(*this, [&driver] { driver.run(); });
  } catch (const std::exception& failure) {
    // Out of memory or the like, in a library.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    end(kRunErrorExitStatus, outOfMemory ? "not enough memory" : failure.what());
  }
  // The driver ends the run itself.
  end(kRunErrorExitStatus, "the program came back");
}

void DesktopRun::endRun() { end(kNormalExitStatus); }

void DesktopRun::raiseRunError(RunError code, ErrorLocation location) {
  resetFloatingPointUnit();
  errorRaised_ = true;
  if (errorConsole_.report(code, location)) {
    // The pause, as the keys typed meanwhile are dropped (DOS's own is a busy loop).
    waitUntil(now() + kPauseBeforeKeyWait);
    consoleKeyboard_.waitForNewKeystroke();
    errorConsole_.endPrompt();
  }
  end(kRunErrorExitStatus);
}

ErrorLocation DesktopRun::locationOf(const void* codeAddress) const { return locationOfAddress(codeAddress); }

bool DesktopRun::floatingPointFaultsTrap() const { return kFloatingPointFaultsTrap; }

void DesktopRun::pump() {
  if (const std::optional<int> exitStatus = activity_.meet(display_, keys_)) {
    const std::string failure = activity_.failure();
    end(*exitStatus, failure);
  }
}

void DesktopRun::waitAndPump() {
  activity_.waitForRing(-1);
  pump();
}

void DesktopRun::waitUntilReadable(int fd) {
  if (fd < 0) return;
  pump();
  while (!activity_.waitForRing(fd)) pump();
}

PacingClock::Duration DesktopRun::now() { return SteadyClock::now().time_since_epoch(); }

void DesktopRun::waitUntil(Duration deadline) {
  const SteadyClock::time_point until{std::chrono::duration_cast<SteadyClock::duration>(deadline)};
  pump();
  while (SteadyClock::now() < until) {
    activity_.waitForRing(-1, until);
    pump();
  }
}

void DesktopRun::end(int exitStatus, std::string_view reason) {
  resetFloatingPointUnit();
  display_.restoreAtExit();
  activity_.stop();
  errorConsole_.repeatOnTheConsole();
  // The rate, when it was drawn over the picture, where the person looks now.
  writeAll(STDOUT_FILENO, display_.printedText());
  terminalInput_.reset();
  signals_.reset();
  if (!reason.empty()) std::cerr << "orbitals: " << reason << '\n';
  std::exit(errorRaised_ ? kRunErrorExitStatus : exitStatus);
}

}  // namespace orbitals
