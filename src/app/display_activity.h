// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/terminal_input.h"
#include "app/fallback_presenter.h"
#include "machine/display.h"
#include "machine/key_buffer.h"

namespace orbitals {

// A descriptor that one side rings and the other waits for in poll(): an eventfd, readable
// from a ring until it is answered.
class Doorbell {
 public:
  Doorbell();
  ~Doorbell();
  Doorbell(const Doorbell&) = delete;
  Doorbell& operator=(const Doorbell&) = delete;

  // -1 when none could be made (errno says why).
  int descriptor() const { return fd_; }
  void ring() const;
  // Takes the rings so far: the descriptor is readable again from the next ring on.
  void answer() const;
  void close();

 private:
  int fd_;
};

// The display as the machine's own activity, beside the program, as the VGA adapter scans
// the frame buffer out and the keyboard interrupt fills the key buffer by themselves. A
// thread of its own, with the floating-point traps off, makes every call of the presenter
// (window or terminal), the terminal's keyboard and the signals' pipe: it waits in poll()
// on the signal pipe, the terminal, the window system's connection and its doorbell, puts
// the keys typed into the key buffer when they arrive, carries out the signals and draws at
// the screen's pace.
//
// The program's thread and the display's meet in one place: the state below, under one
// mutex, and one doorbell (eventfd) per direction for the side that sleeps. The program
// never waits for a drawing. When a drawing is due and the program has run since the last
// picture, the display asks for the picture; the program hands it over whole (pixels,
// palette, text: a copy of the display) at its next key poll or wait, so what is drawn is
// always a picture the program stored between two frames; the display draws it from its
// own copy. A program that has not run since has nothing new: the display then sleeps until
// it runs again.
//
// The ends of the run that the display finds (SIGINT, SIGTERM: 128 + the signal; the window
// closed: 0; the terminal hung up, with SIGHUP or without, and a failure of its own: 1, with
// what happened in failure()) are handed to the program at its next meet or wait, which ends
// the run; the display goes on until stop().
class DisplayActivity final : public DisplayOutput {
 public:
  DisplayActivity() = default;
  DisplayActivity(const DisplayActivity&) = delete;
  DisplayActivity& operator=(const DisplayActivity&) = delete;
  ~DisplayActivity() override { stop(); }

  // Where the window and the terminal's keyboard put the keys typed, on the display's thread.
  KeyBuffer& typedKeys() { return typed_; }

  // Starts the display's thread, which uses the presenter, the terminal's keyboard (none:
  // null) and the signal pipe from now until stop(). False when it cannot start (errno).
  bool start(DrivenPresenter& presenter, TerminalInput* terminalInput, SignalPipe& signals);
  // The picture taken away (the presenter restored), the thread ended and its doorbells
  // closed. Once is enough.
  void stop();

  // For the display, on the program's thread, which waits for the display's answer. The
  // picture itself comes at the meets, from the display (its frame buffer and palette).
  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override { stop(); }

  // The program's side, never waiting: the keys typed since go into `keys`, and the picture
  // of `display` is handed over when the display has asked for one. The run's exit status
  // when the display has found its end.
  std::optional<int> meet(const Display& display, KeyBuffer& keys);
  // Waits until the display rings (a key, an end, a request for the picture, an answer),
  // `until` comes, or `fd` (if not negative) has something to read; true in the last case.
  bool waitForRing(int fd, SteadyClock::time_point until = SteadyClock::time_point::max());
  // What went wrong on the display's thread, or the terminal's hang-up, when that ended the run.
  std::string failure();

 private:
  // The display's thread.
  void run();
  void serve();
  bool takeSignals();                                     // true when the presenter is to be updated now
  void endWith(int exitStatus, std::string reason = {});  // the first end found stands
  // Waits in poll() for what wakes the display, or until wakeUp; true when the window
  // system's events woke it.
  bool waitForWakeUp(SteadyClock::time_point wakeUp);

  DrivenPresenter* presenter_ = nullptr;
  TerminalInput* terminalInput_ = nullptr;
  SignalPipe* signals_ = nullptr;
  Doorbell programBell_;  // rung for the program
  Doorbell displayBell_;  // rung for the display
  std::thread thread_;
  // The display thread's own.
  KeyBuffer typed_;
  ScreenPicture shown_;  // what the presenter draws from
  std::optional<int> endFound_;
  std::string endReason_;      // what ended it, for failure()
  bool terminalGone_ = false;  // hung up: it would wake every poll at once

  // Shared, under mutex_.
  std::mutex mutex_;
  KeyBuffer keys_;              // the keys typed and not yet met
  ScreenPicture handed_;        // the picture the program handed over
  bool pictureWanted_ = false;  // the display has asked for it
  bool pictureHanded_ = false;  // handed_ holds a picture the display has not taken
  bool programRan_ = true;      // the program has met since it last handed one over
  bool displayIdle_ = false;    // asleep until the program runs again
  bool showAsked_ = false;
  std::optional<bool> showAnswer_;  // the presenter's show()
  bool stopAsked_ = false;
  std::optional<int> endStatus_;  // the end the display found
  std::string failure_;
};

}  // namespace orbitals
