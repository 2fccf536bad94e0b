#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "adapters/terminal/controlling_terminal.h"

namespace {

// A pseudo terminal; its name opens another descriptor of the same terminal.
struct PseudoTerminal {
  PseudoTerminal() {
    char name[128];
    EXPECT_EQ(openpty(&controller, &terminal, name, nullptr, nullptr), 0);
    path = name;
  }
  ~PseudoTerminal() {
    close(controller);
    close(terminal);
  }
  int controller = -1;
  int terminal = -1;
  std::string path;
};

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2] = {-1, -1};
};

bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(ControllingTerminal, StandardOutputWhenItIsTheTerminal) {
  PseudoTerminal terminal;
  Pipe input;
  const auto found = ControllingTerminal::find(terminal.terminal, input.fds[0], "/nonexistent");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->fd(), terminal.terminal);
  EXPECT_FALSE(found->opened());
}

TEST(ControllingTerminal, StandardInputWhenOutputIsRedirectedAndInputCanBeWritten) {
  PseudoTerminal terminal;
  Pipe output;
  const auto found = ControllingTerminal::find(output.fds[1], terminal.terminal, "/nonexistent");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->fd(), terminal.terminal);
  EXPECT_FALSE(found->opened());
}

TEST(ControllingTerminal, OpensTheTerminalWhenNeitherStandardDescriptorCanShowIt) {
  PseudoTerminal terminal;
  Pipe output;
  const int readOnlyInput = open(terminal.path.c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_NE(readOnlyInput, -1);
  int openedFd = -1;
  {
    const auto found = ControllingTerminal::find(output.fds[1], readOnlyInput, terminal.path.c_str());
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->opened());
    openedFd = found->fd();
    EXPECT_NE(openedFd, readOnlyInput);
    EXPECT_EQ(isatty(openedFd), 1);
  }
  EXPECT_FALSE(isOpen(openedFd)) << "closed with its owner";
  EXPECT_TRUE(isOpen(readOnlyInput));
  close(readOnlyInput);
}

TEST(ControllingTerminal, NothingWhenThereIsNoTerminal) {
  Pipe pipe;
  EXPECT_FALSE(ControllingTerminal::find(pipe.fds[1], pipe.fds[0], "/nonexistent").has_value());
  EXPECT_FALSE(ControllingTerminal::find(pipe.fds[1], pipe.fds[0], "/dev/null").has_value()) << "not a terminal";
}

TEST(TerminalSize, TheReportedSizeElseEightyByTwentyFour) {
  PseudoTerminal terminal;
  winsize size{40, 100, 800, 640};
  ASSERT_EQ(ioctl(terminal.terminal, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminalSize(terminal.terminal), (TerminalSize{100, 40, 800, 640}));

  size = {0, 0, 0, 0};
  ASSERT_EQ(ioctl(terminal.terminal, TIOCSWINSZ, &size), 0);
  EXPECT_EQ(terminalSize(terminal.terminal), (TerminalSize{80, 24, 0, 0}));

  Pipe pipe;
  EXPECT_EQ(terminalSize(pipe.fds[1]), (TerminalSize{80, 24, 0, 0}));
}

}  // namespace
