// SPDX-License-Identifier: MIT
#include "app/fallback_presenter.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "adapters/posix/descriptor_output.h"

namespace orbitals {

// Sends each picture to one of two presenters. The first successful show() picks the window or,
// failing that, the terminal and records it in showing_; from then on active() leads show(),
// update() and restore() to that one. restore() clears the choice, so the next show() tries both
// again.
FallbackPresenter::FallbackPresenter(KeyBuffer& keys, int terminalFd, TerminalEnvironment terminalEnvironment)
    : window_(keys), terminal_(terminalFd, std::move(terminalEnvironment)) {}

Presenter* FallbackPresenter::active() {
  switch (showing_) {
    case Showing::kWindow: return &window_;
    case Showing::kTerminal: return &terminal_;
    case Showing::kNothing: break;
  }
  return nullptr;
}

bool FallbackPresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  // Once chosen, a presenter's result is returned as it is: a later failure neither tries the
  // other one nor clears showing_.
  if (Presenter* shown = active()) return shown->show(pixels, palette);
  if (window_.show(pixels, palette)) {
    showing_ = Showing::kWindow;
  } else if (terminal_.show(pixels, palette)) {
    showing_ = Showing::kTerminal;
  } else {
    // An empty problem() is taken to mean that there is no terminal at all, so the message still
    // gives a reason.
    const std::string onTheTerminal =
        terminal_.problem().empty()
            ? "there is none: neither standard output nor input is a terminal, and the process has no "
              "controlling terminal"
            : terminal_.problem();
    writeAll(STDERR_FILENO, "orbitals: the picture cannot be shown: in a window, " + window_.problem() +
                                "; on a terminal, " + onTheTerminal + "\n");
    return false;
  }
  return true;
}

void FallbackPresenter::restore() {
  if (Presenter* shown = active()) shown->restore();
  showing_ = Showing::kNothing;
}

SteadyClock::time_point FallbackPresenter::update(SteadyClock::time_point now) {
  Presenter* shown = active();
  // With nothing shown, the latest possible time keeps RunLoop::sleep() from waking for a drawing.
  return shown != nullptr ? shown->update(now) : SteadyClock::time_point::max();
}

SteadyClock::time_point FallbackPresenter::nextDrawing() const {
  switch (showing_) {
    case Showing::kWindow: return window_.nextDrawing();
    case Showing::kTerminal: return terminal_.nextDrawing();
    case Showing::kNothing: break;
  }
  return SteadyClock::time_point::max();
}

}  // namespace orbitals
