// SPDX-License-Identifier: MIT
#include "adapters/terminal/controlling_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orbitals {

namespace {

// Finds a descriptor for the user's terminal, remembers whether it must be closed, and reads the
// terminal's size. find() tries the two given descriptors before opening the path, and only a
// descriptor it opened itself is closed by its owner.
bool isTerminalOpenForWriting(int fd) {
  if (isatty(fd) != 1) return false;
  const int flags = fcntl(fd, F_GETFL);
  return flags != -1 && (flags & O_ACCMODE) != O_RDONLY;
}

}  // namespace

std::optional<ControllingTerminal> ControllingTerminal::find(int outputFd, int inputFd, const char* terminalPath) {
  if (isatty(outputFd) == 1) return ControllingTerminal(outputFd, false);
  if (isTerminalOpenForWriting(inputFd)) return ControllingTerminal(inputFd, false);
  int fd;
  do {
    // O_NOCTTY keeps the open from making this the process's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of executed programs.
    fd = open(terminalPath, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return std::nullopt;
  if (isatty(fd) != 1) {
    close(fd);
    return std::nullopt;
  }
  return ControllingTerminal(fd, true);
}

// The source is left with -1 and false, so its destructor closes nothing.
ControllingTerminal::ControllingTerminal(ControllingTerminal&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), opened_(std::exchange(other.opened_, false)) {}

ControllingTerminal& ControllingTerminal::operator=(ControllingTerminal&& other) noexcept {
  if (this != &other) {
    if (opened_) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    opened_ = std::exchange(other.opened_, false);
  }
  return *this;
}

ControllingTerminal::~ControllingTerminal() {
  if (opened_) close(fd_);
}

TerminalSize terminalSize(int fd) {
  winsize size{};
  // A zero in either count discards the whole report: 0 columns by 50 rows gives 80 x 24.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

}  // namespace orbitals
