#pragma once

#include <atomic>

#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"

// Shows the picture in a window when one can be opened, otherwise on the
// terminal when standard output is one; show() fails when neither can.
//
// The main thread owns it and drives it, while the program's thread calls
// show() and restore() (through the Display):
//
//   FallbackPresenter presenter(onKeyDown);   // on the main thread
//   ... start the program's thread ...
//   while (!runEnded && !presenter.closeRequested()) presenter.pump(10ms);
//   presenter.restore();                      // acts at once on the main thread
class FallbackPresenter final : public MainThreadPresenter {
 public:
  enum class Showing { nothing, window, terminal };

  // onKeyDown receives the window's key-down events (see SdlWindowPresenter).
  explicit FallbackPresenter(SdlWindowPresenter::KeyDown onKeyDown, int terminalFd = 1);

  // Where the picture is shown now. Any thread may read it.
  Showing showing() const { return showing_.load(); }
  // The user has closed the window. Any thread may read it.
  bool closeRequested() const { return window_.closeRequested(); }

  Clock::time_point update(Clock::time_point now) override;

 protected:
  bool showOnMainThread(const FrameBuffer& pixels, const Palette& palette) override;
  void restoreOnMainThread() override;

 private:
  MainThreadPresenter* active();

  SdlWindowPresenter window_;
  TerminalPresenter terminal_;
  std::atomic<Showing> showing_{Showing::nothing};
};
