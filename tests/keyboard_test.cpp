// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "adapters/posix/redirected_keyboard.h"
#include "machine/console_keyboard.h"
#include "machine/key_buffer.h"
#include "support/fake_run_control.h"
#include "support/pipe.h"
#include "support/scripted_events.h"

namespace orbitals {

namespace {

// Checks how keystrokes, pairs of a character and a scan code, become the text a program reads, by
// polling or by waiting. The console tests push pairs into a KeyBuffer, before the call or from
// the hook that ScriptedEvents runs when the keyboard pumps events, and compare what
// ConsoleKeyboard returns and how often it pumped or waited. The redirected tests feed bytes
// through a pipe to RedirectedKeyboard, with the fixture itself playing the wait for input; there
// the end of the input or a failed read surfaces as RunEnded.
constexpr PcKeystroke kCtrlBreak{0x00, 0x00};
constexpr PcKeystroke kLetterX{'x', 0x2D};

TEST(KeyBuffer, KeepsFifteenKeystrokesOldestFirstAndLosesTheSixteenth) {
  KeyBuffer keys;
  keys.push({'0', 0x0B});
  keys.take();  // the ring no longer starts at its first slot
  for (int i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_TRUE(keys.push({static_cast<std::uint8_t>('a' + i), 0}));
  }
  // A full buffer refuses the new keystroke and keeps the old ones: with fifteen places the loops
  // push and take 'a' to 'o', and the '!' never turns up.
  EXPECT_FALSE(keys.push({'!', 0}));
  for (int i = 0; i < KeyBuffer::kCapacity; ++i) {
    EXPECT_EQ(keys.take(), (PcKeystroke{static_cast<std::uint8_t>('a' + i), 0}));
  }
  EXPECT_EQ(keys.take(), std::nullopt);
}

// One keystroke and what both ways of reading make of it. The flag is handed to the
// ConsoleKeyboard constructor and changes the meaning of the characters 0xE0 and 0xF0.
struct KeystrokeCase {
  const char* name;
  PcKeystroke key;
  bool enhancedKeyboard;
  KeyText fromPoll;
  std::optional<std::uint8_t> fromWait;  // nothing: the wait ignores the keystroke
};

// A character other than 0 is passed on as it is. With character 0 the scan code decides: the poll
// gives recognised ones as extended text and the wait gives only the byte 0x00, while the others
// are dropped by both. Many rows sit on either side of a recognised range, as 0x19 and 0x1A do. On
// an enhanced keyboard 0xE0 or 0xF0 counts like character 0, so {0xE0, 0x48} reads as extended
// 0x48, unless the scan code is 0xE0 too; without one, 0xE0 is a plain character.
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
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, GetParam().enhancedKeyboard);
  keys.push(GetParam().key);
  EXPECT_EQ(keyboard.pollKey(), GetParam().fromPoll);
  // The keystroke is used up even when it had no text, so a second poll finds nothing.
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

TEST_P(ConsoleKeystroke, WaitGivesOneByteOrGoesOn) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, GetParam().enhancedKeyboard);
  keys.push(GetParam().key);
  // A second keystroke lets the wait end when it ignores the first.
  keys.push(kLetterX);
  // For Scan02 the wait passes over the keystroke and returns 'x'; for F1 it stops at the first
  // one and returns 0x00.
  const KeyText expected = KeyText::character(GetParam().fromWait.value_or('x'));
  EXPECT_EQ(keyboard.waitKey(), expected);
}

// GoogleTest needs unique names of letters, digits and underscores here, so the names in the table
// must keep to that.
INSTANTIATE_TEST_SUITE_P(Keys, ConsoleKeystroke, testing::ValuesIn(kKeystrokeCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ConsoleKeyboard, PollWithNothingTypedIsEmpty) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

TEST(ConsoleKeyboard, PollDropsCtrlBreakAndTakesTheKeystrokeBehindIt) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push(kCtrlBreak);
  // A Ctrl-Break alone makes the poll come back empty, but is removed by it.
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
  EXPECT_EQ(keyboard.pollKey(), KeyText::none()) << "the Ctrl-Break is gone";
  keys.push(kCtrlBreak);
  keys.push(kLetterX);
  // One poll goes past the Ctrl-Break to the letter; it does not take a second call.
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('x'));
}

TEST(ConsoleKeyboard, CtrlBreakEndsTheWait) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push(kCtrlBreak);
  keys.push(kLetterX);
  // Unlike a keystroke without text, which the wait ignores, Ctrl-Break ends it with the byte
  // 0x00.
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('x')) << "the keystroke behind it stays";
}

TEST(ConsoleKeyboard, WaitStoresNothingOfAnExtendedKey) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push({0x00, 0x3B});
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
  // The scan code 0x3B is lost with the wait: it is not kept back for the next poll.
  EXPECT_EQ(keyboard.pollKey(), KeyText::none());
}

// Creating the keyboard must not empty a buffer that already holds keystrokes.
TEST(ConsoleKeyboard, KeystrokeTypedBeforeTheStartIsTakenFirst) {
  KeyBuffer keys;
  keys.push({'q', 0x10});
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push(kLetterX);
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('q'));
}

TEST(ConsoleKeyboard, OfTwoKeysThePollTakesTheFirstAndTheWaitTheSecond) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push({0x1B, 0x01});
  keys.push({0x00, 0x3B});
  EXPECT_EQ(keyboard.pollKey(), KeyText::character(0x1B));
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x00));
}

TEST(ConsoleKeyboard, PollPumpsOnceAndTakesWhatThePumpBrought) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  // The keystroke exists only once events are pumped, so the poll has to pump before it looks into
  // the buffer.
  events.onPump = [&] { keys.push(kLetterX); };
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('x'));
  EXPECT_EQ(events.pumps, 1);
  EXPECT_EQ(events.waits, 0);
}

TEST(ConsoleKeyboard, WaitSleepsUntilAKeystrokeComes) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  events.onPump = [&] {
    // The hook runs at every pump but stays quiet until the third wait, so the keyboard has to go
    // back to sleep twice with nothing typed.
    if (events.waits != 3) return;
    keys.push({0x00, 0x1C});  // Alt+Enter: ignored, the wait goes on
    keys.push({0x0D, 0x1C});
  };
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x0D));
  // Both keystrokes came with the same pump, so ignoring the first costs no fourth wait.
  EXPECT_EQ(events.waits, 3);
}

TEST(ConsoleKeyboard, NewKeystrokeIsOneThatComesAfterTheCall) {
  KeyBuffer keys;
  ScriptedEvents events;
  ConsoleKeyboard keyboard(keys, events, true);
  keys.push(kLetterX);
  events.onPump = [&] {
    // Neither 'x' nor this F1 may end the call: both are there before its first sleep. Only the
    // keystroke of the second wait does.
    if (events.waits == 0) keys.push({0x00, 0x3B});  // came in before the wait began
    if (events.waits == 2) keys.push({0x00, 0x8D});  // any keystroke counts, even unrecognised
  };
  keyboard.waitForNewKeystroke();
  EXPECT_EQ(events.waits, 2);
  // This poll pumps with the wait count still at 2, so the hook pushes another 0x8D. It has no
  // text, while a leftover 'x' or F1 would show here.
  EXPECT_EQ(keyboard.pollKey(), KeyText::none()) << "the keystrokes before it and the one that ended it are taken";
}

// Standard input that is not the console: the wait for a byte, seen by the keyboard, is
// played by the test; `onWait` runs at each.
class RedirectedInput : public testing::Test, public DescriptorWait {
 protected:
  void waitUntilReadable(int) override {
    // Counted before the hook runs, so the hook sees the number of the wait it is in, starting at
    // 1. An empty std::function would throw when called, hence the check.
    ++waits;
    if (onWait) onWait();
  }

  Pipe input_;
  FakeRunControl runControl_;
  std::function<void()> onWait;
  int waits = 0;
};

TEST_F(RedirectedInput, EachPollAndWaitReadsOneByte) {
  // The length is given because the text contains a zero byte, which would otherwise end it after
  // 'a'.
  input_.send(std::string("a\0\x1b", 3));
  // With the write end closed, a read after the third byte reports the end of the input instead of
  // blocking.
  input_.closeWriteEnd();
  RedirectedKeyboard keyboard(input_.readEnd(), *this, runControl_);
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('a'));
  EXPECT_EQ(keyboard.pollKey(), KeyText::character(0x00));
  EXPECT_EQ(keyboard.waitKey(), KeyText::character(0x1B));
  // One wait for each of the three bytes, for polls as well as for the wait: a poll of redirected
  // input does not return empty-handed.
  EXPECT_EQ(waits, 3);
  EXPECT_THROW(keyboard.waitKey(), RunEnded);
}

TEST_F(RedirectedInput, EmptyInputEndsTheRunAtTheFirstPoll) {
  input_.closeWriteEnd();
  RedirectedKeyboard keyboard(input_.readEnd(), *this, runControl_);
  EXPECT_THROW(keyboard.pollKey(), RunEnded);
}

// A wait may end with nothing to read after all (a signal, another reader of the same input).
TEST_F(RedirectedInput, NonBlockingInputWithNothingToReadIsWaitedForAgain) {
  // Without this the read after the first wait would block in the kernel and the test would hang,
  // since the byte is sent only during the second wait.
  ASSERT_EQ(fcntl(input_.readEnd(), F_SETFL, O_NONBLOCK), 0);
  RedirectedKeyboard keyboard(input_.readEnd(), *this, runControl_);
  onWait = [&] {
    if (waits == 2) input_.send("k");
  };
  EXPECT_EQ(keyboard.pollKey(), KeyText::character('k'));
  EXPECT_EQ(waits, 2);
}

TEST_F(RedirectedInput, UnreadableInputEndsTheRun) {
  // Reading from descriptor -1 fails at once. That is an error and not a lack of data, so waiting
  // again would never end.
  RedirectedKeyboard keyboard(-1, *this, runControl_);
  EXPECT_THROW(keyboard.waitKey(), RunEnded);
}

}  // namespace

}  // namespace orbitals
