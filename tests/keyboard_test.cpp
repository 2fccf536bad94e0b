#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "machine/console_keyboard.h"
#include "machine/key_buffer.h"
#include "adapters/posix/redirected_keyboard.h"

namespace {

constexpr PcKeystroke kCtrlBreak{0x00, 0x00};
constexpr PcKeystroke kLetterX{'x', 0x2D};

TEST(KeyBuffer, KeepsFifteenKeystrokesOldestFirstAndLosesTheSixteenth) {
  KeyBuffer keys;
  keys.push({'0', 0x0B});
  keys.take();  // the ring no longer starts at its first slot
  for (int i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_TRUE(keys.push({static_cast<std::uint8_t>('a' + i), 0}));
  }
  EXPECT_FALSE(keys.push({'!', 0}));
  for (int i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_EQ(keys.take(), (PcKeystroke{static_cast<std::uint8_t>('a' + i), 0}));
  }
  EXPECT_EQ(keys.take(), std::nullopt);
}

TEST(KeyBuffer, WaitAndTakeReturnsAKeystrokePushedByAnotherThread) {
  KeyBuffer keys;
  std::thread typist([&keys] { keys.push(kLetterX); });
  EXPECT_EQ(keys.waitAndTake(), kLetterX);
  typist.join();
  EXPECT_FALSE(keys.waiting());
}

struct KeystrokeCase {
  const char* name;
  PcKeystroke key;
  bool enhancedKeyboard;
  KeyText fromPoll;
  std::optional<std::uint8_t> fromWait;  // nothing: the wait ignores the keystroke
};

const KeystrokeCase kKeystrokeCases[] = {
    {"Letter", {'a', 0x1E}, true, KeyText::character('a'), 'a'},
    {"Enter", {0x0D, 0x1C}, true, KeyText::character(0x0D), 0x0D},
    {"Esc", {0x1B, 0x01}, true, KeyText::character(0x1B), 0x1B},
    {"CtrlC", {0x03, 0x2E}, true, KeyText::character(0x03), 0x03},
    {"CharacterFF", {0xFF, 0x00}, true, KeyText::character(0xFF), 0xFF},
    {"CtrlTwo03", {0x00, 0x03}, true, KeyText::extended(0x03), 0x00},
    {"Scan02", {0x00, 0x02}, true, KeyText::none(), std::nullopt},
    {"Scan04", {0x00, 0x04}, true, KeyText::none(), std::nullopt},
    {"AltBackspace0E", {0x00, 0x0E}, true, KeyText::none(), std::nullopt},
    {"ShiftTab0F", {0x00, 0x0F}, true, KeyText::extended(0x0F), 0x00},
    {"AltP19", {0x00, 0x19}, true, KeyText::extended(0x19), 0x00},
    {"Scan1A", {0x00, 0x1A}, true, KeyText::none(), std::nullopt},
    {"AltEnter1C", {0x00, 0x1C}, true, KeyText::none(), std::nullopt},
    {"Scan1D", {0x00, 0x1D}, true, KeyText::none(), std::nullopt},
    {"AltA1E", {0x00, 0x1E}, true, KeyText::extended(0x1E), 0x00},
    {"AltL26", {0x00, 0x26}, true, KeyText::extended(0x26), 0x00},
    {"Scan27", {0x00, 0x27}, true, KeyText::none(), std::nullopt},
    {"Scan2B", {0x00, 0x2B}, true, KeyText::none(), std::nullopt},
    {"AltZ2C", {0x00, 0x2C}, true, KeyText::extended(0x2C), 0x00},
    {"AltM32", {0x00, 0x32}, true, KeyText::extended(0x32), 0x00},
    {"Scan33", {0x00, 0x33}, true, KeyText::none(), std::nullopt},
    {"Scan3A", {0x00, 0x3A}, true, KeyText::none(), std::nullopt},
    {"F1", {0x00, 0x3B}, true, KeyText::extended(0x3B), 0x00},
    {"F10", {0x00, 0x44}, true, KeyText::extended(0x44), 0x00},
    {"Scan45", {0x00, 0x45}, true, KeyText::none(), std::nullopt},
    {"Scan46", {0x00, 0x46}, true, KeyText::none(), std::nullopt},
    {"Home47", {0x00, 0x47}, true, KeyText::extended(0x47), 0x00},
    {"PgUp49", {0x00, 0x49}, true, KeyText::extended(0x49), 0x00},
    {"Scan4A", {0x00, 0x4A}, true, KeyText::none(), std::nullopt},
    {"Left4B", {0x00, 0x4B}, true, KeyText::extended(0x4B), 0x00},
    {"Scan4C", {0x00, 0x4C}, true, KeyText::none(), std::nullopt},
    {"Right4D", {0x00, 0x4D}, true, KeyText::extended(0x4D), 0x00},
    {"Scan4E", {0x00, 0x4E}, true, KeyText::none(), std::nullopt},
    {"End4F", {0x00, 0x4F}, true, KeyText::extended(0x4F), 0x00},
    {"AltF12_8C", {0x00, 0x8C}, true, KeyText::extended(0x8C), 0x00},
    {"Scan8D", {0x00, 0x8D}, true, KeyText::none(), std::nullopt},
    {"ScanFF", {0x00, 0xFF}, true, KeyText::none(), std::nullopt},
    {"KeypadUp", {0x00, 0x48}, false, KeyText::extended(0x48), 0x00},
    {"GreyUp", {0xE0, 0x48}, true, KeyText::extended(0x48), 0x00},
    {"GreyUpWithoutEnhanced", {0xE0, 0x48}, false, KeyText::character(0xE0), 0xE0},
    {"F0Extended", {0xF0, 0x3B}, true, KeyText::extended(0x3B), 0x00},
    {"GreyCtrlUp8D", {0xE0, 0x8D}, true, KeyText::none(), std::nullopt},
    {"KeypadEnter", {0x0D, 0xE0}, true, KeyText::character(0x0D), 0x0D},
    {"KeypadSlash", {0x2F, 0xE0}, true, KeyText::character(0x2F), 0x2F},
    {"E0WithScanE0", {0xE0, 0xE0}, true, KeyText::character(0xE0), 0xE0},
    {"AltTypedE0", {0xE0, 0x00}, true, KeyText::none(), std::nullopt},
    {"AltTypedE0WithoutEnhanced", {0xE0, 0x00}, false, KeyText::character(0xE0), 0xE0},
};

class ConsoleKeystroke : public testing::TestWithParam<KeystrokeCase> {};

TEST_P(ConsoleKeystroke, PollGivesItsTextAndTakesIt) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, GetParam().enhancedKeyboard);
  keys.push(GetParam().key);
  EXPECT_EQ(keyboard.pollKey(), GetParam().fromPoll);
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

TEST_P(ConsoleKeystroke, WaitGivesOneByteOrGoesOn) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, GetParam().enhancedKeyboard);
  keys.push(GetParam().key);
  keys.push(kLetterX);
  const KeyText expected = KeyText::character(GetParam().fromWait.value_or('x'));
  EXPECT_EQ(keyboard.waitKey(), expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeystroke, testing::ValuesIn(kKeystrokeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ConsoleKeyboard, PollWithNothingTypedIsEmpty) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

TEST(ConsoleKeyboard, PollDropsCtrlBreakAndTakesTheKeystrokeBehindIt) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  keys.push(kCtrlBreak);
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
  EXPECT_FALSE(keys.waiting());
  keys.push(kCtrlBreak);
  keys.push(kLetterX);
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('x'));
}

TEST(ConsoleKeyboard, CtrlBreakEndsTheWait) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  keys.push(kCtrlBreak);
  keys.push(kLetterX);
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
  EXPECT_TRUE(keys.waiting());
}

TEST(ConsoleKeyboard, WaitStoresNothingOfAnExtendedKey) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  keys.push({0x00, 0x3B});
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

TEST(ConsoleKeyboard, KeystrokeTypedBeforeTheStartIsTakenFirst) {
  KeyBuffer keys;
  keys.push({'q', 0x10});
  ConsoleKeyboard keyboard(keys, true);
  keys.push(kLetterX);
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('q'));
}

TEST(ConsoleKeyboard, OfTwoKeysThePollTakesTheFirstAndTheWaitTheSecond) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  keys.push({0x1B, 0x01});
  keys.push({0x00, 0x3B});
  EXPECT_EQ(keyboard.pollKey(), KeyText::character(0x1B));
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
}

TEST(ConsoleKeyboard, WaitReturnsAKeystrokeTypedWhileWaiting) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  std::thread typist([&keys] {
    keys.push({0x00, 0x1C});  // Alt+Enter: ignored, the wait goes on
    keys.push({0x0D, 0x1C});
  });
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x0D));
  typist.join();
}

TEST(ConsoleKeyboard, EmptyBufferDropsEveryWaitingKeystroke) {
  KeyBuffer keys;
  ConsoleKeyboard keyboard(keys, true);
  keys.push(kLetterX);
  keys.push({0x00, 0x3B});
  keyboard.emptyBuffer();
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

// The run's end, seen by the test as an exception.
struct RunEnded {};

class FakeRunControl : public RunControl {
 public:
  [[noreturn]] void endRun() override { throw RunEnded{}; }
  [[noreturn]] void raiseRunError(RunError, ErrorLocation) override { throw RunEnded{}; }
};

class RedirectedInput : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    close(ends_[0]);
    if (ends_[1] >= 0) close(ends_[1]);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void endInput() {
    close(ends_[1]);
    ends_[1] = -1;
  }

  int ends_[2] = {-1, -1};
  FakeRunControl runControl_;
};

TEST_F(RedirectedInput, EachPollAndWaitReadsOneByte) {
  send(std::string("a\0\x1b", 3));
  endInput();
  RedirectedKeyboard keyboard(ends_[0], runControl_);
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('a'));
  EXPECT_EQ(keyboard.pollKey(), KeyText::character(0x00));
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x1B));
  EXPECT_THROW(keyboard.waitKey(), RunEnded);
}

TEST_F(RedirectedInput, EmptyInputEndsTheRunAtTheFirstPoll) {
  endInput();
  RedirectedKeyboard keyboard(ends_[0], runControl_);
  EXPECT_THROW(keyboard.pollKey(), RunEnded);
}

TEST_F(RedirectedInput, PollWaitsForAByteOnANonBlockingInput) {
  ASSERT_EQ(fcntl(ends_[0], F_SETFL, O_NONBLOCK), 0);
  RedirectedKeyboard keyboard(ends_[0], runControl_);
  std::thread writer([this] { send("k"); });
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('k'));
  writer.join();
}

TEST(RedirectedKeyboard, UnreadableInputEndsTheRun) {
  FakeRunControl runControl;
  RedirectedKeyboard keyboard(-1, runControl);
  EXPECT_THROW(keyboard.waitKey(), RunEnded);
}

}  // namespace
