#include "app/fallback_presenter.h"

#include <utility>

FallbackPresenter::FallbackPresenter(SdlWindowPresenter::KeyDown onKeyDown, int terminalFd)
    : window_(std::move(onKeyDown)), terminal_(terminalFd) {}

MainThreadPresenter* FallbackPresenter::active() {
  switch (showing_.load()) {
    case Showing::window:
      return &window_;
    case Showing::terminal:
      return &terminal_;
    case Showing::nothing:
      break;
  }
  return nullptr;
}

bool FallbackPresenter::showOnMainThread(const FrameBuffer& pixels, const Palette& palette) {
  if (MainThreadPresenter* shown = active()) return shown->show(pixels, palette);
  if (window_.show(pixels, palette)) {
    showing_.store(Showing::window);
  } else if (terminal_.show(pixels, palette)) {
    showing_.store(Showing::terminal);
  } else {
    return false;
  }
  return true;
}

void FallbackPresenter::restoreOnMainThread() {
  if (MainThreadPresenter* shown = active()) shown->restore();
  showing_.store(Showing::nothing);
}

MainThreadPresenter::Clock::time_point FallbackPresenter::update(Clock::time_point now) {
  MainThreadPresenter* shown = active();
  return shown != nullptr ? shown->update(now) : Clock::time_point::max();
}
