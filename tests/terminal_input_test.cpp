#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "adapters/terminal/terminal_input.h"

namespace {

// A terminal of the test's own: the program's side and the side the keys are typed on.
class PseudoTerminal : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&typing_, &terminal_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    close(typing_);
    close(terminal_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(typing_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The next keystroke, or nothing if none comes within seconds: a guard against a hang,
  // not a measure of speed.
  std::optional<PcKeystroke> nextKey() {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
      if (auto key = keys_.take()) return key;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
  }

  int typing_ = -1;
  int terminal_ = -1;
  KeyBuffer keys_;
};

TEST_F(PseudoTerminal, RawModeWhileRunningAndTheOldModeAfterRestore) {
  termios before{};
  ASSERT_EQ(tcgetattr(terminal_, &before), 0);
  auto input = TerminalInput::start(terminal_, keys_);
  ASSERT_NE(input, nullptr);
  termios running{};
  ASSERT_EQ(tcgetattr(terminal_, &running), 0);
  EXPECT_EQ(running.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(running.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(running.c_oflag, before.c_oflag);
  input->restore();
  input->restore();
  termios after{};
  ASSERT_EQ(tcgetattr(terminal_, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST_F(PseudoTerminal, KeysTypedBeforeTheStartComeFirst) {
  // Not Enter: typed in the old mode, the line discipline has already turned it into 0Ah.
  type("qw");
  auto input = TerminalInput::start(terminal_, keys_);
  ASSERT_NE(input, nullptr);
  type("\x03\x1b[A\r");
  EXPECT_EQ(nextKey(), (PcKeystroke{'q', 0x10}));
  EXPECT_EQ(nextKey(), (PcKeystroke{'w', 0x11}));
  EXPECT_EQ(nextKey(), (PcKeystroke{0x03, 0x2E}));
  EXPECT_EQ(nextKey(), (PcKeystroke{0xE0, 0x48}));
  EXPECT_EQ(nextKey(), (PcKeystroke{0x0D, 0x1C}));
}

TEST_F(PseudoTerminal, LoneEscIsTheEscKey) {
  auto input = TerminalInput::start(terminal_, keys_);
  ASSERT_NE(input, nullptr);
  type("\x1b");
  EXPECT_EQ(nextKey(), (PcKeystroke{0x1B, 0x01}));
}

TEST_F(PseudoTerminal, DiscardPendingEmptiesTheKeyBuffer) {
  auto input = TerminalInput::start(terminal_, keys_);
  ASSERT_NE(input, nullptr);
  keys_.push({'a', 0x1E});
  input->discardPending();
  EXPECT_FALSE(keys_.waiting());
  type("n");
  EXPECT_EQ(nextKey(), (PcKeystroke{'n', 0x31}));
}

TEST(TerminalInput, DoesNotStartOnAPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  KeyBuffer keys;
  EXPECT_EQ(TerminalInput::start(ends[0], keys), nullptr);
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
