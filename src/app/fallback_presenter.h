// SPDX-License-Identifier: MIT
#pragma once

#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"

// Shows the picture in a window when one can be opened, otherwise on the terminal
// (see ControllingTerminal); show() fails when neither can, and says on standard error
// what keeps the terminal from showing it.
class FallbackPresenter final : public Presenter {
 public:
  enum class Showing { nothing, window, terminal };

  // The window puts its keystrokes into `keys`; the terminal picture goes to terminalFd
  // (-1: there is no terminal).
  explicit FallbackPresenter(KeyBuffer& keys, int terminalFd = 1,
                             TerminalEnvironment terminalEnvironment = environmentOfThisProcess());

  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override;
  Clock::time_point update(Clock::time_point now) override;

  // Where the picture is shown now.
  Showing showing() const { return showing_; }
  // The user has closed the window.
  bool closeRequested() const { return window_.closeRequested(); }
  // See SdlWindowPresenter::eventDescriptor.
  int windowEventDescriptor() const { return window_.eventDescriptor(); }
  // The terminal changed its size or was given back: see TerminalPresenter::redrawWhole.
  void redrawTerminalWhole() { terminal_.redrawWhole(); }
  // The program stops and goes on: see TerminalPresenter::suspend and resume.
  void suspendTerminal() { terminal_.suspend(); }
  void resumeTerminal() { terminal_.resume(); }
  // The display's text, for the terminal to write as characters over its picture.
  void showTextOf(DrawnCharacterAt characterAt) { terminal_.showTextOf(std::move(characterAt)); }

 private:
  Presenter* active();

  SdlWindowPresenter window_;
  TerminalPresenter terminal_;
  Showing showing_ = Showing::nothing;
};
