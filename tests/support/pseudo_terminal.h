// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

namespace orbitals {

// A pseudo-terminal of the test's own: the program's side, fd(), in the terminal's default
// mode, and the user's side, on which the test types and reads back what the program wrote.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(unsigned short columns = 24, unsigned short rows = 10) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    EXPECT_EQ(openpty(&user_, &program_, nullptr, nullptr, &size), 0);
    fcntl(user_, F_SETFL, fcntl(user_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    close(program_);
    if (user_ >= 0) close(user_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int fd() const { return program_; }
  // The user's side closes, as when the terminal emulator's window is closed: the program's
  // side is hung up.
  void hangUp() {
    close(user_);
    user_ = -1;
  }
  void type(std::string_view bytes) {
    EXPECT_EQ(write(user_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(program_, TIOCSWINSZ, &size);
  }
  // Waits (a guard against a hang, not a measure of speed) until bytes typed have reached
  // the program's side (in line mode, a whole line).
  void waitForTyped() const {
    pollfd readable{program_, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 5000), 1);
  }
  // The bytes typed that the program's side could read now (in line mode, whole lines only).
  int pendingInput() const {
    int count = -1;
    EXPECT_EQ(ioctl(program_, FIONREAD, &count), 0);
    return count;
  }
  // Everything the program wrote since the last call.
  std::string output() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t count = read(user_, buffer, sizeof buffer);
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        return text;
      }
    }
  }

 private:
  int user_ = -1;
  int program_ = -1;
};

}  // namespace orbitals
