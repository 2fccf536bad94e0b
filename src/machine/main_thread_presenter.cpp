/*
 * Carries work from other threads to the main thread through one slot, waiting_. The caller posts
 * a Request from its own stack and sleeps; pump() runs it, stores the result and wakes the caller.
 * All waits share changed_, so each checks its own condition.
 */
#include "machine/main_thread_presenter.h"

#include <algorithm>

MainThreadPresenter::MainThreadPresenter() : mainThread_(std::this_thread::get_id()) {}

bool MainThreadPresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  return onMainThread([&] { return showOnMainThread(pixels, palette); });
}

void MainThreadPresenter::restore() {
  onMainThread([&] {
    restoreOnMainThread();
    return true;
  });
}

bool MainThreadPresenter::onMainThread(const std::function<bool()>& work) {
  if (std::this_thread::get_id() == mainThread_) return work();
  std::unique_lock lock(mutex_);
  // Another thread's request may still hold the slot; overwriting it would leave that caller
  // asleep.
  changed_.wait(lock, [&] { return waiting_ == nullptr; });
  Request request{&work};
  waiting_ = &request;
  changed_.notify_all();
  changed_.wait(lock, [&] { return request.done; });
  return request.result;
}

void MainThreadPresenter::runWaitingRequest() {
  std::unique_lock lock(mutex_);
  if (waiting_ == nullptr) return;
  Request& request = *waiting_;
  // The work may take long (opening a window): the caller stays blocked, but
  // nothing else needs the lock meanwhile.
  lock.unlock();
  // waiting_ stays set during the work, which keeps other callers out of the slot.
  const bool result = (*request.work)();
  lock.lock();
  request.result = result;
  request.done = true;
  waiting_ = nullptr;
  changed_.notify_all();
}

void MainThreadPresenter::pump(std::chrono::milliseconds maxWait) {
  const Clock::time_point deadline = Clock::now() + maxWait;
  for (;;) {
    runWaitingRequest();
    const Clock::time_point now = Clock::now();
    const Clock::time_point nextUpdate = update(now);
    if (now >= deadline) return;
    std::unique_lock lock(mutex_);
    // The condition also catches a request posted since runWaitingRequest() looked, whose
    // notification has already passed.
    changed_.wait_until(lock, std::min(nextUpdate, deadline), [&] { return waiting_ != nullptr; });
  }
}
