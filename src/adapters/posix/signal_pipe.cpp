// SPDX-License-Identifier: MIT
#include "adapters/posix/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

namespace orbitals {

namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};

// The pipe's write end for the handler; -1 while no SignalPipe exists.
volatile std::sig_atomic_t gWriteEnd = -1;

void noteSignal(int signal) {
  const int savedErrno = errno;
  const auto number = static_cast<std::uint8_t>(signal);
  // Non-blocking: with the pipe full (thousands of signals not yet taken) one more is lost.
  [[maybe_unused]] const ssize_t written = write(gWriteEnd, &number, 1);
  errno = savedErrno;
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Interrupted system calls go on: the loop learns of the signal from the pipe.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

SignalPipe::SignalPipe() {
  int ends[2];
  // Without a pipe (no descriptor left) the signals keep their default actions.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  gWriteEnd = writeEnd_;
  for (const int signal : kCaughtSignals) setAction(signal, noteSignal);
}

SignalPipe::~SignalPipe() {
  if (readEnd_ < 0) return;
  for (const int signal : kCaughtSignals) setAction(signal, SIG_DFL);
  gWriteEnd = -1;
  close(readEnd_);
  close(writeEnd_);
}

int SignalPipe::take() {
  if (readEnd_ < 0) return 0;
  std::uint8_t number = 0;
  for (;;) {
    const ssize_t count = read(readEnd_, &number, 1);
    if (count == 1) return number;
    if (count < 0 && errno == EINTR) continue;
    return 0;
  }
}

}  // namespace orbitals
