// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "app/run_loop.h"
#include "support/pipe.h"
#include "support/pseudo_terminal.h"
#include "support/scoped_variable.h"

namespace {

// The end of the run as the loop asks for it, caught by the test.
struct EndAsked {
  int exitStatus;
};

// A loop with no picture shown (no window can open, and its terminal is a pipe): what
// reaches it is what the test sends.
class RunLoopTest : public testing::Test {
 protected:
  ScopedVariable driver_{"SDL_VIDEODRIVER", "no-such-driver"};
  Pipe screen_;
  KeyBuffer keys_;
  FallbackPresenter presenter_{keys_, screen_.writeEnd()};
  SignalPipe signals_;
  PseudoTerminal terminal_;
  std::unique_ptr<TerminalInput> terminalInput_ = TerminalInput::start(terminal_.fd(), keys_);
  RunLoop loop_{presenter_, terminalInput_.get(), signals_, [](int exitStatus) { throw EndAsked{exitStatus}; }};

  std::optional<int> exitStatusOfPump() {
    try {
      loop_.pump();
    } catch (const EndAsked& end) {
      return end.exitStatus;
    }
    return std::nullopt;
  }
};

struct StopSignalCase {
  const char* name;
  int signal;
};

class RunLoopStopSignal : public RunLoopTest, public testing::WithParamInterface<StopSignalCase> {};

TEST_P(RunLoopStopSignal, EndsTheRunWith128PlusTheSignal) {
  EXPECT_EQ(exitStatusOfPump(), std::nullopt);
  raise(GetParam().signal);
  EXPECT_EQ(exitStatusOfPump(), 128 + GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, RunLoopStopSignal,
                         testing::Values(StopSignalCase{"Int", SIGINT}, StopSignalCase{"Term", SIGTERM},
                                         StopSignalCase{"Hup", SIGHUP}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(RunLoopTest, ResizedTerminalGoesOn) {
  raise(SIGWINCH);
  EXPECT_EQ(exitStatusOfPump(), std::nullopt);
  EXPECT_EQ(signals_.take(), 0) << "the pump took the signal";
}

TEST_F(RunLoopTest, GoingOnAfterAStopTakesTheTerminalsRawModeAgain) {
  ASSERT_NE(terminalInput_, nullptr);
  terminalInput_->suspend();  // as before a stop; the shell may also have set its own mode
  termios mode{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &mode), 0);
  ASSERT_NE(mode.c_lflag & ICANON, 0u);
  raise(SIGCONT);
  EXPECT_EQ(exitStatusOfPump(), std::nullopt);
  ASSERT_EQ(tcgetattr(terminal_.fd(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(mode.c_cc[VINTR], _POSIX_VDISABLE);
}

TEST_F(RunLoopTest, WaitingForAFramesTimeTakesWhatComesInMeanwhile) {
  ASSERT_NE(terminalInput_, nullptr);
  const PacingClock::Duration deadline = loop_.now() + std::chrono::milliseconds(30);
  terminal_.type("k");
  loop_.waitUntil(deadline);
  EXPECT_GE(loop_.now(), deadline);
  EXPECT_EQ(keys_.take(), (PcKeystroke{'k', 0x25}));
}

// These would hang if the wait missed what wakes it.
TEST_F(RunLoopTest, WaitWakesForASignal) {
  raise(SIGTERM);
  try {
    loop_.waitAndPump();
    ADD_FAILURE() << "the wait went on";
  } catch (const EndAsked& end) {
    EXPECT_EQ(end.exitStatus, 128 + SIGTERM);
  }
}

TEST_F(RunLoopTest, WaitWakesForATerminalKeyAndThePumpTakesIt) {
  ASSERT_NE(terminalInput_, nullptr);
  terminal_.type("k");
  while (!keys_.waiting()) loop_.waitAndPump();
  EXPECT_EQ(keys_.take(), (PcKeystroke{'k', 0x25}));
}

TEST_F(RunLoopTest, WaitUntilReadableEndsWithInputOnTheDescriptor) {
  Pipe input;
  input.send("x");
  loop_.waitUntilReadable(input.readEnd());
  input.closeWriteEnd();  // an ended input is readable too
  loop_.waitUntilReadable(input.readEnd());
  loop_.waitUntilReadable(-1);
}

}  // namespace
