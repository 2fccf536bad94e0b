// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>

#include "machine/null_presenter.h"
#include "renderer/animation_driver.h"
#include "renderer/colour_ramp.h"
#include "renderer/frame_rate_report.h"
#include "support/display_fixture.h"
#include "support/string_output.h"

namespace orbitals {

namespace {

// Thrown by the run control below in place of ending the process, so a test can catch it and
// inspect what the run left behind.
struct RunEnded {
  int status;
};
struct RunErrorRaised {
  RunError code;
};

// Both ending calls are [[noreturn]], so they may not come back to the driver; throwing unwinds
// out of it and hands control to the test. The location passed with an error is dropped, so tests
// compare the code alone.
class ThrowingRunControl : public RunControl {
 public:
  [[noreturn]] void endRun() override { throw RunEnded{0}; }
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation) override { throw RunErrorRaised{code}; }
  ErrorLocation locationOf(const void*) const override { return {}; }
};

// Keys arrive after given numbers of polls; the wait takes whatever comes next.
class ScriptedKeyboard : public Keyboard {
 public:
  // Polls are numbered from 0, so the default -1 matches none of them and the run goes on without
  // a key.
  explicit ScriptedKeyboard(int keyAtPoll = -1) : keyAtPoll_(keyAtPoll) {}
  // The count before the increment is compared: keyAtPoll 0 delivers the key at the first poll,
  // and afterwards polls holds the number of calls made.
  KeyText pollKey() override { return polls++ == keyAtPoll_ ? KeyText::character('x') : KeyText::none(); }
  KeyText waitKey() override {
    ++waits;
    return KeyText::character('y');
  }
  int polls = 0;
  int waits = 0;

 private:
  int keyAtPoll_;
};

// Hands out scripted times in order, each once. front() on an empty deque is undefined, so a test
// must supply at least as many readings as the code takes.
class SteppingClock : public Clock {
 public:
  explicit SteppingClock(std::deque<float> readings) : readings_(std::move(readings)) {}
  float secondsSinceMidnight() override {
    float reading = readings_.front();
    readings_.pop_front();
    return reading;
  }

 private:
  std::deque<float> readings_;
};

class FailingPresenter : public Presenter {
 public:
  bool show(const FrameBuffer&, const Palette&) override { return false; }
  void restore() override {}
  SteadyClock::time_point update(SteadyClock::time_point) override { return SteadyClock::time_point::max(); }
};

// Runs the driver to its end with standard output redirected.
struct RedirectedRun {
  // In the tests this object is declared before the Display and driver built on its members, so it
  // is destroyed after them.
  explicit RedirectedRun(int keyAtPoll, std::deque<float> readings) : keyboard(keyAtPoll), clock(std::move(readings)) {}
  std::string output() const { return standardOutput.text; }
  StringOutput standardOutput;
  NullPresenter presenter;
  ScriptedKeyboard keyboard;
  SteppingClock clock;
  ThrowingRunControl runControl;
};

// The two readings are the start and end times: 200 / (111 - 100) = 18.181818..., printed with
// seven digits. No key is scripted, so the frames run out and the single wait follows.
TEST(AnimationDriver, ACompleteRunDividesTwoHundredFramesByTheElapsedTime) {
  RedirectedRun run(-1, {100.0f, 111.0f});
  Display display(run.presenter, false, run.standardOutput);
  AnimationDriver driver(display, run.keyboard, run.clock, run.runControl);
  EXPECT_THROW(driver.run(), RunEnded);
  EXPECT_EQ(driver.frame(), 200);
  EXPECT_EQ(run.keyboard.polls, 200);
  EXPECT_EQ(run.keyboard.waits, 1);
  EXPECT_EQ(run.output(), " 18.18182 \r\n");
}

// The frame number reached is what gets divided, not the number of polls: a key at poll 3 stops at
// frame 3 after four polls, and 3 / (12 - 10) = 1.5. A key at poll 0 gives 0 / 2 = 0.
TEST(AnimationDriver, AKeyStopsTheLoopAfterTheFrameBeingDrawn) {
  struct Case {
    int keyAtPoll;
    std::int16_t lastFrame;
    const char* printed;
  };
  for (Case c : {Case{0, 0, " 0 \r\n"}, Case{3, 3, " 1.5 \r\n"}}) {
    RedirectedRun run(c.keyAtPoll, {10.0f, 12.0f});
    Display display(run.presenter, false, run.standardOutput);
    AnimationDriver driver(display, run.keyboard, run.clock, run.runControl);
    EXPECT_THROW(driver.run(), RunEnded);
    EXPECT_EQ(driver.frame(), c.lastFrame);
    EXPECT_EQ(run.keyboard.polls, c.lastFrame + 1);
    EXPECT_EQ(run.output(), c.printed);
  }
}

// Text goes to the redirected output here, so the rate leaves no pixels in the border being
// checked.
TEST(AnimationDriver, TheRampIsLoadedAndTheBorderStaysBlack) {
  RedirectedRun run(5, {1.0f, 2.0f});
  Display display(run.presenter, false, run.standardOutput);
  AnimationDriver driver(display, run.keyboard, run.clock, run.runControl);
  EXPECT_THROW(driver.run(), RunEnded);
  auto ramp = buildColourRamp();
  for (int index = 0; index < kPaletteSize; ++index) EXPECT_EQ(display.palette().get(index), ramp[index]) << index;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      bool inPicture = x >= 8 && x <= 311 && y >= 24 && y <= 175;
      if (!inPicture) {
        // ASSERT stops at the first wrong pixel, where EXPECT could report thousands.
        ASSERT_EQ(display.frameBuffer().load(y * kScreenWidth + x), 0) << x << "," << y;
      }
    }
  }
}

// The key at the first poll leaves frame 0, so the text is the rate 0 / 8 = 0. Rows 0 to 7 may
// hold glyph pixels; rows 8 to 23, down to the picture's top edge, must stay black.
TEST(AnimationDriver, TheRateIsDrawnNearWhiteInTheTopTextRowOnly) {
  NullPresenter presenter;
  ScriptedKeyboard keyboard(0);
  SteppingClock clock({0.0f, 8.0f});
  ThrowingRunControl runControl;
  StringOutput output;
  Display display(presenter, true, output);
  AnimationDriver driver(display, keyboard, clock, runControl);
  EXPECT_THROW(driver.run(), RunEnded);
  int glyphPixels = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      std::uint8_t index = display.frameBuffer().load(y * kScreenWidth + x);
      if (y >= 8) {
        ASSERT_EQ(index, 0) << x << "," << y;
      } else {
        ASSERT_TRUE(index == 0 || index == 255) << x << "," << y;
        glyphPixels += index == 255;
      }
    }
  }
  // Without this, a row in which nothing was drawn would pass the loop above.
  EXPECT_GT(glyphPixels, 0);
  // The line break after the rate moves the next character to row 2, column 1, still in colour
  // 255.
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{2, 1, 255}));
}

// The clock has no readings, so the error must come before the time is taken.
TEST(AnimationDriver, AScreenThatCannotShowEndsTheRunWithIllegalFunctionCall) {
  FailingPresenter presenter;
  ScriptedKeyboard keyboard;
  SteppingClock clock({});
  ThrowingRunControl runControl;
  StringOutput output;
  Display display(presenter, true, output);
  AnimationDriver driver(display, keyboard, clock, runControl);
  try {
    driver.run();
    // Reached only if run() returns normally; it fails the test instead of letting a missing error
    // pass.
    FAIL() << "the run went on";
  } catch (const RunErrorRaised& error) {
    EXPECT_EQ(error.code, RunError::kIllegalFunctionCall);
  }
  EXPECT_EQ(keyboard.polls, 0);
}

// With no time elapsed the frame number picks the error: 200 / 0 is a division by zero.
TEST(FrameRate, OnlyAZeroElapsedTimeFaults) {
  EXPECT_EQ(rateDivisionFault(200, 5.0f, 5.0f), RunError::kDivisionByZero);
  EXPECT_EQ(rateDivisionFault(0, 5.0f, 5.0f), RunError::kOverflow);  // 0 / 0 is invalid
  // This is the largest single below 86400, the number of seconds in a day.
  EXPECT_EQ(rateDivisionFault(200, 86399.9921875f, 86399.9921875f), RunError::kDivisionByZero);
  EXPECT_EQ(rateDivisionFault(200, 5.0f, 5.01f), std::nullopt);
  EXPECT_EQ(rateDivisionFault(0, 5.0f, 6.0f), std::nullopt);
  // 1 - 86399.5 is negative but not zero, so the division is valid.
  EXPECT_EQ(rateDivisionFault(200, 86399.5f, 1.0f), std::nullopt);  // across midnight
}

// A platform whose floating-point unit does not trap checks the division itself.
class CheckingRunControl : public ThrowingRunControl {
 public:
  bool floatingPointFaultsTrap() const override { return false; }
};

// The rate's division where the floating-point unit does not trap, checked before it is done.
class FrameRateWithoutTraps : public DisplayFixture {
 protected:
  ScriptedKeyboard keyboard;
  CheckingRunControl runControl;
};

// The start time 5 is passed in, so the clock needs just the end reading; making it 5 as well
// gives a zero difference.
TEST_F(FrameRateWithoutTraps, AZeroElapsedTimeEndsTheRunAsTheTrapWould) {
  for (const auto& [frame, expected] : {std::pair<std::int16_t, RunError>{200, RunError::kDivisionByZero},
                                        std::pair<std::int16_t, RunError>{0, RunError::kOverflow}}) {
    SteppingClock clock({5.0f});
    try {
      reportFrameRate(display, keyboard, clock, runControl, frame, 5.0f);
      FAIL() << "the rate was printed";
    } catch (const RunErrorRaised& error) {
      EXPECT_EQ(error.code, expected) << frame << " frames";
    }
    // The error has to precede both the printing and the wait for a key.
    EXPECT_EQ(display.printedText(), "") << "nothing is printed";
    EXPECT_EQ(keyboard.waits, 0);
  }
}

TEST_F(FrameRateWithoutTraps, AnElapsedTimePrintsTheRate) {
  SteppingClock clock({6.0f});
  reportFrameRate(display, keyboard, clock, runControl, 200, 5.0f);
  EXPECT_EQ(display.printedText(), " 200 \r\n");
  EXPECT_EQ(keyboard.waits, 1);
}

// The expected values are rounded to single once, at the end; rounding the difference or quotient
// earlier could change the last bit.
TEST(FrameRate, TheDifferenceAndTheQuotientAreNotRoundedInBetween) {
  EXPECT_EQ(frameRate(200, 100.0f, 111.0f), 200.0f / 11.0f);
  EXPECT_EQ(frameRate(1, 0.0f, 3.0f), static_cast<float>(1.0L / 3.0L));
  EXPECT_LT(frameRate(200, 86399.5f, 1.0f), 0.0f);  // across midnight
}

}  // namespace

}  // namespace orbitals
