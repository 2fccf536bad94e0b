#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "machine/presenter.h"

// A presenter whose work is done on the main thread, the only thread that may
// touch the window system or the terminal's screen.
//
// The main thread constructs the presenter and then calls pump() again and
// again for as long as it runs. show() and restore() may be called from any
// thread: on the main thread they act at once; on any other thread they hand
// the work to the main thread, wait until its pump() has done it, and return
// its result. Between those calls the program's thread never waits: pump()
// redraws from the frame buffer and palette on its own, at the screen's pace.
class MainThreadPresenter : public Presenter {
 public:
  using Clock = std::chrono::steady_clock;

  MainThreadPresenter();

  bool show(const FrameBuffer& pixels, const Palette& palette) final;
  void restore() final;

  // Main thread only. Does the show or restore that another thread asks for,
  // handles the screen's events and redraws when due; returns after maxWait,
  // sleeping whenever nothing is due. pump(0ms) does what is due and returns.
  void pump(std::chrono::milliseconds maxWait);

  // Main thread only. Handles events and redraws if due at `now`; gives the
  // time at which it wants to be called again.
  virtual Clock::time_point update(Clock::time_point now) = 0;

 protected:
  virtual bool showOnMainThread(const FrameBuffer& pixels, const Palette& palette) = 0;
  virtual void restoreOnMainThread() = 0;

 private:
  struct Request {
    const std::function<bool()>* work;
    bool done = false;
    bool result = false;
  };

  bool onMainThread(const std::function<bool()>& work);
  void runWaitingRequest();

  const std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Request* waiting_ = nullptr;  // guarded by mutex_
};
