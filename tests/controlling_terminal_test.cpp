// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "adapters/terminal/controlling_terminal.h"
#include "support/pipe.h"
#include "support/pseudo_terminal.h"

namespace orbitals {

namespace {

// Checks which descriptor ControllingTerminal::find chooses among standard output, standard input
// and a path it opens itself, and which of them it closes. Pseudo-terminals play the terminal and
// pipes the redirected streams. Each found terminal lives in an inner block, so that isOpen can
// tell after its destruction whether the descriptor outlived it. The last test covers terminalSize
// and its fallback.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(ControllingTerminal, StandardOutputWhenItIsTheTerminal) {
  PseudoTerminal terminal;
  Pipe input;
  {
    // The path cannot be opened, so a result can only come from the two descriptors passed in.
    const auto found = ControllingTerminal::find(terminal.fd(), input.readEnd(), "/nonexistent");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->fd(), terminal.fd());
  }
  EXPECT_TRUE(isOpen(terminal.fd())) << "standard output stays open";
}

TEST(ControllingTerminal, StandardInputWhenOutputIsRedirectedAndInputCanBeWritten) {
  PseudoTerminal terminal;
  Pipe output;
  {
    const auto found = ControllingTerminal::find(output.writeEnd(), terminal.fd(), "/nonexistent");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->fd(), terminal.fd());
  }
  EXPECT_TRUE(isOpen(terminal.fd())) << "standard input stays open";
}

TEST(ControllingTerminal, OpensTheTerminalWhenNeitherStandardDescriptorCanShowIt) {
  PseudoTerminal terminal;
  Pipe output;
  const std::string path = ttyname(terminal.fd());
  // This descriptor is a terminal too, and only its missing write access rules it out. O_NOCTTY
  // keeps the open from making it the controlling terminal of the test process.
  const int readOnlyInput = open(path.c_str(), O_RDONLY | O_NOCTTY);
  ASSERT_NE(readOnlyInput, -1);
  int openedFd = -1;
  {
    const auto found = ControllingTerminal::find(output.writeEnd(), readOnlyInput, path.c_str());
    ASSERT_TRUE(found.has_value());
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
  EXPECT_FALSE(ControllingTerminal::find(pipe.writeEnd(), pipe.readEnd(), "/nonexistent").has_value());
  // /dev/null can be opened, unlike the path above, so this reaches the case of an opened file
  // that is no terminal.
  EXPECT_FALSE(ControllingTerminal::find(pipe.writeEnd(), pipe.readEnd(), "/dev/null").has_value()) << "not a terminal";
}

TEST(TerminalSize, TheReportedSizeElseEightyByTwentyFour) {
  PseudoTerminal terminal(100, 40);
  EXPECT_EQ(terminalSize(terminal.fd()).columns, 100);
  EXPECT_EQ(terminalSize(terminal.fd()).rows, 40);

  // A terminal may report a size of zero by zero, which must give the same fallback as a pipe that
  // has no size.
  terminal.resize(0, 0);
  EXPECT_EQ(terminalSize(terminal.fd()), (TerminalSize{80, 24, 0, 0}));

  Pipe pipe;
  EXPECT_EQ(terminalSize(pipe.writeEnd()), (TerminalSize{80, 24, 0, 0}));
}

}  // namespace

}  // namespace orbitals
