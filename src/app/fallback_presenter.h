#pragma once

#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"

// Shows the picture in a window when one can be opened, otherwise on the
// terminal when standard output is one; show() fails when neither can.
class FallbackPresenter final : public Presenter {
 public:
  enum class Showing { nothing, window, terminal };

  // The window puts its keystrokes into `keys`; the terminal picture goes to terminalFd.
  explicit FallbackPresenter(KeyBuffer& keys, int terminalFd = 1);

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

 private:
  Presenter* active();

  SdlWindowPresenter window_;
  TerminalPresenter terminal_;
  Showing showing_ = Showing::nothing;
};
