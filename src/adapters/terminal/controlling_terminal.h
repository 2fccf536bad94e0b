// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace orbitals {

// The terminal that the user sees: standard output when it is a terminal; else standard
// input when that is a terminal open for writing; else the process's controlling
// terminal, /dev/tty. So `orbitals > rate.txt` still shows the picture.
class ControllingTerminal {
 public:
  // Nothing when none of them is a terminal (no terminal at all, or a daemon's run).
  static std::optional<ControllingTerminal> find(int outputFd = 1, int inputFd = 0,
                                                 const char* terminalPath = "/dev/tty");

  ControllingTerminal(ControllingTerminal&& other) noexcept;
  ControllingTerminal& operator=(ControllingTerminal&& other) noexcept;
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;
  // Closes the terminal when it was opened here.
  ~ControllingTerminal();

  int fd() const { return fd_; }

 private:
  ControllingTerminal(int fd, bool opened) : fd_(fd), opened_(opened) {}

  int fd_;
  bool opened_;  // here, rather than being one of the standard descriptors: closed with it
};

// A terminal's size in cells and, when it tells them, in pixels (0 otherwise).
struct TerminalSize {
  int columns = 80;
  int rows = 24;
  int pixelWidth = 0;
  int pixelHeight = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// The size the terminal reports; 80 x 24, a terminal's classic size, when it reports
// none (a serial line, some emulators before their first resize).
TerminalSize terminalSize(int fd);

}  // namespace orbitals
