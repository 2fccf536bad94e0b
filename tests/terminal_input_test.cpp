// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "adapters/terminal/terminal_input.h"
#include "support/pipe.h"
#include "support/pseudo_terminal.h"

namespace orbitals {

namespace {

// Drives TerminalInput through a pseudo terminal: a test types bytes, waits until they have
// arrived, lets readAvailable() decode them and takes the keystrokes from the KeyBuffer. The tests
// cover the terminal mode, which must change at the start and come back afterwards, and the timing
// of ESC, which may be a key or the beginning of a sequence. A test has to call start() itself
// before it uses input_, since some need bytes typed or the mode read beforehand.
class TerminalInputTest : public testing::Test {
 protected:
  // The next `count` keystrokes, read as the bytes arrive (in as many parts as they do).
  std::vector<PcKeystroke> keysTyped(std::size_t count) {
    std::vector<PcKeystroke> typed;
    // The fatal-failure check ends the loop when a helper has failed, as the missing keys might
    // never come. The inner loop empties the buffer, so the result can be longer than count.
    while (typed.size() < count && !HasFatalFailure()) {
      terminal_.waitForTyped();
      input_->readAvailable(SteadyClock::now());
      while (auto key = keys_.take()) typed.push_back(*key);
    }
    return typed;
  }

  PseudoTerminal terminal_;
  KeyBuffer keys_;
  // Declared last and so destroyed first, while the terminal and the key buffer it was started
  // with still exist.
  std::unique_ptr<TerminalInput> input_;
};

TEST_F(TerminalInputTest, RawModeWhileRunningAndTheOldModeAfterRestore) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &before), 0);
  input_ = TerminalInput::start(terminal_.fd(), keys_);
  ASSERT_NE(input_, nullptr);
  termios running{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &running), 0);
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
  // Ctrl+C is a key; Ctrl+Z suspends, as the shell's user set it.
  EXPECT_EQ(running.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(running.c_cc[VQUIT], _POSIX_VDISABLE);
  // Ctrl+Z raises its signal only while ISIG is on, which is why the interrupt and quit characters
  // are disabled one by one instead.
  EXPECT_NE(running.c_lflag & ISIG, 0u);
  EXPECT_EQ(running.c_cc[VSUSP], before.c_cc[VSUSP]);
  // Without ICRNL Enter arrives as 0Dh, not 0Ah; without IXON Ctrl+S and Ctrl+Q arrive as keys.
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(running.c_oflag, before.c_oflag);
  input_->restore();
  // A second restore must do no harm.
  input_->restore();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  EXPECT_EQ(after.c_cc[VINTR], before.c_cc[VINTR]);
}

TEST_F(TerminalInputTest, DestructionGivesTheModeBack) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &before), 0);
  TerminalInput::start(terminal_.fd(), keys_).reset();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST_F(TerminalInputTest, KeysTypedBeforeTheStartComeFirst) {
  // Not Enter: typed in the old mode, the line discipline has already turned it into 0Ah.
  terminal_.type("qw");
  input_ = TerminalInput::start(terminal_.fd(), keys_);
  ASSERT_NE(input_, nullptr);
  terminal_.type("\x03\x1b[A\r");
  const std::vector<PcKeystroke> expected = {{'q', 0x10}, {'w', 0x11}, {0x03, 0x2E}, {0xE0, 0x48}, {0x0D, 0x1C}};
  EXPECT_EQ(keysTyped(expected.size()), expected);
}

TEST_F(TerminalInputTest, LoneEscIsTheEscKeyAtOnce) {
  input_ = TerminalInput::start(terminal_.fd(), keys_);
  ASSERT_NE(input_, nullptr);
  terminal_.type("\x1b");
  terminal_.waitForTyped();
  input_->readAvailable(SteadyClock::now());
  EXPECT_EQ(keys_.take(), (PcKeystroke{0x1B, 0x01}));
  EXPECT_EQ(input_->deadline(), SteadyClock::time_point::max()) << "nothing left to wait for";
}

TEST_F(TerminalInputTest, EscTypedBeforeTheStartIsTheEscKey) {
  terminal_.type("\x1b");
  input_ = TerminalInput::start(terminal_.fd(), keys_);
  ASSERT_NE(input_, nullptr);
  terminal_.waitForTyped();
  input_->readAvailable(SteadyClock::now());
  EXPECT_EQ(keys_.take(), (PcKeystroke{0x1B, 0x01}));
}

TEST_F(TerminalInputTest, SequenceBrokenOffAfterItsEscWaitsForItsRestUntilTheTimeout) {
  input_ = TerminalInput::start(terminal_.fd(), keys_);
  ASSERT_NE(input_, nullptr);
  terminal_.type("\x1b[");
  terminal_.waitForTyped();
  // One fixed time serves for all the reads below, so the deadline can be checked exactly and
  // nothing has to sleep.
  const SteadyClock::time_point typed = SteadyClock::now();
  input_->readAvailable(typed);
  EXPECT_EQ(input_->deadline(), typed + TerminalInput::kEscapeTimeout);
  EXPECT_EQ(keys_.take(), std::nullopt) << "the rest of the sequence may still come";
  terminal_.type("A");
  terminal_.waitForTyped();
  input_->readAvailable(typed + TerminalInput::kEscapeTimeout / 2);
  EXPECT_EQ(keys_.take(), (PcKeystroke{0xE0, 0x48})) << "the Up key";

  terminal_.type("\x1b[");
  terminal_.waitForTyped();
  input_->readAvailable(typed);
  // No new bytes this time: reaching the deadline itself is enough to give up.
  input_->readAvailable(input_->deadline());
  EXPECT_EQ(keys_.take(), (PcKeystroke{0x00, 0x1A})) << "given up: what Alt+[ types";
  EXPECT_EQ(input_->deadline(), SteadyClock::time_point::max());
}

TEST(TerminalInput, DoesNotStartOnAPipe) {
  Pipe pipe;
  KeyBuffer keys;
  EXPECT_EQ(TerminalInput::start(pipe.readEnd(), keys), nullptr);
}

}  // namespace

}  // namespace orbitals
