// SPDX-License-Identifier: MIT
#include "app/display_activity.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "adapters/posix/floating_point_traps.h"
#include "adapters/posix/run_state.h"

namespace orbitals {

namespace {

constexpr int kDisplayNiceness = 10;

// A poll()'s timeout for a wake-up time, to the nanosecond (a frame's time at 1000 frames a
// second is a millisecond); null: no limit.
const timespec* timeoutUntil(SteadyClock::time_point wakeUp, timespec& timeout) {
  if (wakeUp == SteadyClock::time_point::max()) return nullptr;
  const auto left = std::max(wakeUp - SteadyClock::now(), SteadyClock::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  timeout.tv_sec = static_cast<time_t>(seconds.count());
  timeout.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count());
  return &timeout;
}

}  // namespace

Doorbell::Doorbell() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Doorbell::~Doorbell() { close(); }

void Doorbell::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Doorbell::ring() const {
  const std::uint64_t one = 1;
  // Only a counter at its limit refuses, and it is readable then anyway.
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

void Doorbell::answer() const {
  std::uint64_t rings = 0;
  [[maybe_unused]] const ssize_t got = read(fd_, &rings, sizeof rings);
}

bool DisplayActivity::start(DrivenPresenter& presenter, TerminalInput* terminalInput, SignalPipe& signals) {
  if (programBell_.descriptor() < 0 || displayBell_.descriptor() < 0) return false;
  presenter_ = &presenter;
  terminalInput_ = terminalInput;
  signals_ = &signals;
  presenter.showTextOf([this](int row, int column) { return shown_.characterAt(row, column); });
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& failure) {
    errno = failure.code().value();
    return false;
  }
  return true;
}

void DisplayActivity::stop() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopAsked_ = true;
    }
    displayBell_.ring();
    thread_.join();
  }
  // Nothing rings once the display has ended; the run may end by exit(), which destroys nothing.
  programBell_.close();
  displayBell_.close();
}

bool DisplayActivity::show(const FrameBuffer&, const Palette&) {
  if (!thread_.joinable()) return false;
  {
    const std::lock_guard lock(mutex_);
    showAsked_ = true;
    showAnswer_.reset();
  }
  displayBell_.ring();
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (showAnswer_) return *showAnswer_;
    }
    waitForRing(-1);
  }
}

// At every key poll: a lock taken and given back, and a copy of the picture a few dozen
// times a second. No floating point on this path, which runs with the program's traps on.
std::optional<int> DisplayActivity::meet(const Display& display, KeyBuffer& keys) {
  const std::lock_guard lock(mutex_);
  while (const std::optional<PcKeystroke> key = keys_.take()) keys.push(*key);
  if (pictureWanted_) {
    display.copyPicture(handed_);
    pictureWanted_ = false;
    pictureHanded_ = true;
    programRan_ = false;
    displayBell_.ring();
  } else {
    programRan_ = true;
    if (std::exchange(displayIdle_, false)) displayBell_.ring();
  }
  return endStatus_;
}

bool DisplayActivity::waitForRing(int fd, SteadyClock::time_point until) {
  const FloatingPointTrapsOff trapsOff;
  pollfd watched[2] = {{programBell_.descriptor(), POLLIN, 0}, {fd, POLLIN, 0}};
  timespec timeout{};
  const int ready = ppoll(watched, fd >= 0 ? 2 : 1, timeoutUntil(until, timeout), nullptr);
  if (ready <= 0) return false;
  if (watched[0].revents != 0) programBell_.answer();
  return fd >= 0 && watched[1].revents != 0;
}

std::string DisplayActivity::failure() {
  const std::lock_guard lock(mutex_);
  return failure_;
}

void DisplayActivity::run() {
  // Whatever the thread that started it had: SDL, chafa and the C library run here.
  resetFloatingPointUnit();
  // Where the processors are too few for both, the program's thread goes first: it is the
  // rate's, and a picture drawn a little later shows the same frames. (Linux: a nice value
  // per thread.)
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), getpriority(PRIO_PROCESS, 0) + kDisplayNiceness);
  try {
    serve();
    return;
  } catch (const std::exception& failure) {
    const std::lock_guard lock(mutex_);
    failure_ = failure.what();
    if (!endStatus_) endStatus_ = kRunErrorExitStatus;
  }
  // The program ends the run at its next meet and stops this thread then.
  programBell_.ring();
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopAsked_) break;
    }
    pollfd bell{displayBell_.descriptor(), POLLIN, 0};
    if (poll(&bell, 1, -1) > 0) displayBell_.answer();
  }
  try {
    presenter_->restore();
  } catch (const std::exception&) {
    // The failure is reported already; the console is given back as far as it goes.
  }
}

void DisplayActivity::serve() {
  SteadyClock::time_point wanted = SteadyClock::time_point::max();  // when the presenter wants a call
  bool updateNow = false;  // an event, a signal or a new picture: the presenter's call is owed now
  for (;;) {
    displayBell_.answer();
    updateNow = takeSignals() || updateNow;
    const SteadyClock::time_point now = SteadyClock::now();
    if (terminalInput_ != nullptr) terminalInput_->readAvailable(now);
    if (presenter_->closeRequested()) endWith(kNormalExitStatus);

    bool stopAsked = false;
    bool showAsked = false;
    bool waitingForPicture = false;
    bool idle = false;
    {
      const std::lock_guard lock(mutex_);
      bool ringProgram = false;
      while (const std::optional<PcKeystroke> key = typed_.take()) {
        keys_.push(*key);
        ringProgram = true;
      }
      if (endFound_ && !endStatus_) {
        endStatus_ = endFound_;
        if (!endReason_.empty()) failure_ = endReason_;
        ringProgram = true;
      }
      stopAsked = stopAsked_;
      showAsked = std::exchange(showAsked_, false);
      bool pictureCame = false;
      if (pictureHanded_) {
        shown_ = handed_;
        pictureHanded_ = false;
        pictureCame = true;
        updateNow = true;
      }
      // A drawing due while the program has run since the last picture is made from a new
      // one: the presenter waits for it, events and all.
      const bool drawingDue = now >= presenter_->nextDrawing();
      if (drawingDue && programRan_ && !pictureCame) {
        if (!pictureWanted_) {
          pictureWanted_ = true;
          ringProgram = true;
        }
        waitingForPicture = true;
      }
      idle = !programRan_ && !pictureWanted_;
      displayIdle_ = idle;
      if (ringProgram) programBell_.ring();
    }

    if (stopAsked) {
      presenter_->restore();
      return;
    }
    if (showAsked) {
      const bool shown = presenter_->show(shown_.pixels, shown_.palette);
      {
        const std::lock_guard lock(mutex_);
        showAnswer_ = shown;
      }
      programBell_.ring();
      wanted = SteadyClock::time_point{};
      continue;
    }
    if (!waitingForPicture && (updateNow || now >= wanted)) {
      updateNow = false;
      wanted = presenter_->update(SteadyClock::now());
      continue;  // the drawing took a while: what came meanwhile first
    }

    SteadyClock::time_point wakeUp = waitingForPicture ? SteadyClock::time_point::max() : wanted;
    if (!idle && !waitingForPicture) wakeUp = std::min(wakeUp, presenter_->nextDrawing());
    if (terminalInput_ != nullptr) wakeUp = std::min(wakeUp, terminalInput_->deadline());
    if (waitForWakeUp(wakeUp)) updateNow = true;
  }
}

bool DisplayActivity::waitForWakeUp(SteadyClock::time_point wakeUp) {
  pollfd watched[5];
  int count = 0;
  auto watch = [&](int descriptor) {
    watched[count] = {descriptor, POLLIN, 0};
    return count++;
  };
  watch(displayBell_.descriptor());
  watch(signals_->descriptor());
  const int window = watch(presenter_->windowEventDescriptor());
  const int keyboard = watch(terminalInput_ != nullptr && !terminalGone_ ? terminalInput_->descriptor() : -1);
  // Only its hang-up: poll() reports that without being asked.
  const int picture = watch(terminalGone_ ? -1 : presenter_->terminalDescriptor());
  watched[picture].events = 0;
  timespec timeout{};
  if (ppoll(watched, count, timeoutUntil(wakeUp, timeout), nullptr) <= 0) return false;
  constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
  if ((watched[keyboard].revents & kGone) != 0 || (watched[picture].revents & kGone) != 0) {
    // The terminal emulator closed, the line dropped: a hang-up that no SIGHUP need follow
    // (it goes to the session's leader, the shell, which may not pass it on).
    terminalGone_ = true;
    endWith(kRunErrorExitStatus, "the terminal hung up");
  }
  return watched[window].revents != 0;
}

bool DisplayActivity::takeSignals() {
  bool updateNow = false;
  while (const int signal = signals_->take()) {
    switch (signal) {
      case SIGWINCH:
        presenter_->redrawTerminalWhole();
        updateNow = true;
        break;
      case SIGTSTP:
        // The terminal given back, then the stop that SIGTSTP's default action would make;
        // SIGCONT follows.
        presenter_->suspendTerminal();
        if (terminalInput_ != nullptr) terminalInput_->suspend();
        raise(SIGSTOP);
        break;
      case SIGCONT:
        // Also after a stop the program did not see coming (SIGSTOP): the shell may have
        // set the terminal's mode meanwhile.
        if (terminalInput_ != nullptr) terminalInput_->resume();
        presenter_->resumeTerminal();
        updateNow = true;
        break;
      case SIGHUP: endWith(kRunErrorExitStatus, "the terminal hung up (SIGHUP)"); break;
      default: endWith(128 + signal);
    }
  }
  return updateNow;
}

void DisplayActivity::endWith(int exitStatus, std::string reason) {
  if (endFound_) return;
  endFound_ = exitStatus;
  endReason_ = std::move(reason);
}

}  // namespace orbitals
