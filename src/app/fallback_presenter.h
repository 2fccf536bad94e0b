// SPDX-License-Identifier: MIT
#pragma once

#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"
#include "adapters/terminal/terminal_text.h"

namespace orbitals {

// What the display's own activity (DisplayActivity) needs of the presenter it drives, on its
// thread: besides showing and updating, when it may draw next, the window system's events
// and the user's closing of the window, and the terminal's changes of size and stops.
class DrivenPresenter : public Presenter {
 public:
  // The earliest time for the next drawing; SteadyClock::time_point::max() while nothing is shown.
  virtual SteadyClock::time_point nextDrawing() const = 0;
  // Readable when the window system has sent an event; -1 when there is none to wait for.
  virtual int windowEventDescriptor() const = 0;
  // The user has closed the window.
  virtual bool closeRequested() const = 0;
  // The terminal that shows the picture, watched for its hang-up; -1 when the picture is
  // not on a terminal.
  virtual int terminalDescriptor() const = 0;
  // The terminal changed its size or was given back: see TerminalPresenter::redrawWhole.
  virtual void redrawTerminalWhole() = 0;
  // The program stops and goes on: see TerminalPresenter::suspend and resume.
  virtual void suspendTerminal() = 0;
  virtual void resumeTerminal() = 0;
  // Where the display's text comes from, for a terminal to write it as characters.
  virtual void showTextOf(DrawnCharacterAt characterAt) = 0;
};

// Shows the picture in a window when one can be opened, otherwise on the terminal
// (see ControllingTerminal); show() fails when neither can, and says on standard error,
// in one line, what kept each from showing it. Made for one thread, with the floating-point
// traps off: the display's own (see DisplayActivity).
class FallbackPresenter final : public DrivenPresenter {
 public:
  enum class Showing { kNothing, kWindow, kTerminal };

  // The window puts its keystrokes into `keys`; the terminal picture goes to terminalFd
  // (-1: there is no terminal).
  explicit FallbackPresenter(KeyBuffer& keys, int terminalFd = 1,
                             TerminalEnvironment terminalEnvironment = environmentOfThisProcess());

  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override;
  SteadyClock::time_point update(SteadyClock::time_point now) override;
  SteadyClock::time_point nextDrawing() const override;
  int windowEventDescriptor() const override { return window_.eventDescriptor(); }
  bool closeRequested() const override { return window_.closeRequested(); }
  int terminalDescriptor() const override { return showing_ == Showing::kTerminal ? terminal_.descriptor() : -1; }
  void redrawTerminalWhole() override { terminal_.redrawWhole(); }
  void suspendTerminal() override { terminal_.suspend(); }
  void resumeTerminal() override { terminal_.resume(); }
  void showTextOf(DrawnCharacterAt characterAt) override { terminal_.showTextOf(std::move(characterAt)); }

  // Where the picture is shown now.
  Showing showing() const { return showing_; }

 private:
  Presenter* active();

  SdlWindowPresenter window_;
  TerminalPresenter terminal_;
  Showing showing_ = Showing::kNothing;
};

}  // namespace orbitals
