// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace orbitals {

namespace {

// The terminal and the mode it had before the start, while an input runs, for the end of a
// process that ends without the input's end.
std::atomic<int> gRunningFd{-1};
termios gModeBeforeStart{};

void giveTheModeBackAtExit() {
  const int fd = gRunningFd.exchange(-1);
  if (fd >= 0) tcsetattr(fd, TCSANOW, &gModeBeforeStart);
}

}  // namespace

std::unique_ptr<TerminalInput> TerminalInput::start(int fd, KeyBuffer& keys) {
  termios saved{};
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) return nullptr;
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | PARMRK | IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Ctrl+C and Ctrl+\ arrive as the keys 03h and 1Ch; the suspend key (Ctrl+Z) still stops
  // the program, as a shell's user expects of it, and the run loop gives the terminal back.
  raw.c_cc[VINTR] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  // A read returns at once with what there is. (O_NONBLOCK would also reach standard output,
  // which shares the open terminal.)
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  // TCSANOW rather than TCSAFLUSH: keys typed before the start stay in the input.
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return nullptr;
  static const bool atExit = std::atexit(giveTheModeBackAtExit) == 0;
  if (atExit) {
    gModeBeforeStart = saved;
    gRunningFd = fd;
  }
  return std::unique_ptr<TerminalInput>(new TerminalInput(fd, keys, saved, raw));
}

TerminalInput::TerminalInput(int fd, KeyBuffer& keys, const termios& saved, const termios& raw)
    : fd_(fd), keys_(keys), saved_(saved), raw_(raw) {}

TerminalInput::~TerminalInput() { restore(); }

void TerminalInput::restore() {
  if (restored_) return;
  restored_ = true;
  int running = fd_;
  gRunningFd.compare_exchange_strong(running, -1);
  tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalInput::suspend() {
  if (!restored_) tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalInput::resume() {
  if (!restored_) tcsetattr(fd_, TCSANOW, &raw_);
}

void TerminalInput::deliver(std::optional<PcKeystroke> key) {
  if (key) keys_.push(*key);
}

SteadyClock::time_point TerminalInput::deadline() const {
  return decoder_.pending() ? lastByte_ + kEscapeTimeout : SteadyClock::time_point::max();
}

void TerminalInput::readAvailable(SteadyClock::time_point now) {
  if (restored_) return;
  for (;;) {
    // Only what is there: in a mode set behind its back (a stop it did not see coming, the
    // shell's mode meanwhile) a read would wait for a whole line.
    pollfd readable{fd_, POLLIN, 0};
    if (poll(&readable, 1, 0) != 1 || (readable.revents & POLLIN) == 0) break;
    std::uint8_t bytes[256];
    const ssize_t count = read(fd_, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // nothing more for now, or a terminal that is gone
    for (ssize_t i = 0; i < count; ++i) deliver(decoder_.feed(bytes[i]));
    lastByte_ = now;
  }
  if (decoder_.escapeAlone() || now >= deadline()) deliver(decoder_.inputPaused());
}

}  // namespace orbitals
