// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// The signals the run reacts to: SIGINT, SIGTERM, SIGHUP (the run ends), SIGWINCH (the
// terminal changed size), SIGTSTP and SIGCONT (stop and go on). Their handler only writes
// the signal's number into a pipe; the run's loop reads the pipe when it pumps and watches
// it when it sleeps, so a signal wakes a wait at once and nothing else is done inside a
// handler. One at a time per process; its end puts the default actions back.
class SignalPipe {
 public:
  SignalPipe();
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable while a signal waits to be taken; -1 when no pipe could be made, and the
  // signals then keep their default actions.
  int descriptor() const { return readEnd_; }
  // The oldest signal received and not yet taken; 0 when none waits.
  int take();

 private:
  int readEnd_ = -1;
  int writeEnd_ = -1;
};

}  // namespace orbitals
