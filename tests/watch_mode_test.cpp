// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "machine/null_presenter.h"
#include "renderer/animation_driver.h"
#include "renderer/frame_rate_report.h"
#include "support/fake_run_control.h"
#include "support/string_output.h"

namespace orbitals {

namespace {

using std::chrono::milliseconds;
using Duration = PacingClock::Duration;

// One time line for both clocks: waits move it to their deadline, and the time of day
// moves with it, so the printed rate shows the pace.
class FakeTime final : public Clock, public PacingClock {
 public:
  float secondsSinceMidnight() override {
    return static_cast<float>(kStartOfDay + static_cast<long double>(now_.count()) / 1e9L);
  }
  Duration now() override { return now_; }
  void waitUntil(Duration deadline) override {
    waits.push_back(deadline);
    if (deadline > now_) now_ = deadline;
  }
  void advance(Duration by) { now_ += by; }

  std::vector<Duration> waits;

 private:
  static constexpr long double kStartOfDay = 100.0L;
  Duration now_{milliseconds(7)};
};

// A key at the given poll; the time can jump at another one, as when the program is stopped.
class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard(FakeTime& time, int keyAtPoll, int jumpAtPoll = -1, Duration jump = {})
      : time_(time), keyAtPoll_(keyAtPoll), jumpAtPoll_(jumpAtPoll), jump_(jump) {}
  KeyText pollKey() override {
    if (polls == jumpAtPoll_) time_.advance(jump_);
    return polls++ == keyAtPoll_ ? KeyText::character('x') : KeyText::none();
  }
  KeyText waitKey() override { return KeyText::character('y'); }
  int polls = 0;

 private:
  FakeTime& time_;
  int keyAtPoll_;
  int jumpAtPoll_;
  Duration jump_;
};

// A run to its end with the rate written to a redirected output.
struct WatchedRun {
  WatchedRun(WatchMode watch, int keyAtPoll, int jumpAtPoll = -1, Duration jump = {})
      : keyboard(time, keyAtPoll, jumpAtPoll, jump) {
    StringOutput output;
    Display display(presenter, false, output);
    AnimationDriver driver(display, keyboard, time, runControl, time, watch);
    EXPECT_THROW(driver.run(), RunEnded);
    frame = driver.frame();
    display.frameBuffer().copyTo(pixels);
    framesCounted = driver.framesCounted();
    printed = output.text;
  }

  FakeTime time;
  ScriptedKeyboard keyboard;
  NullPresenter presenter;
  FakeRunControl runControl;
  int frame = -1;
  std::int64_t framesCounted = -1;
  std::string printed;
  FramePixels pixels{};
};

std::vector<Duration> everyPeriod(Duration start, Duration period, int count) {
  std::vector<Duration> deadlines;
  for (int i = 1; i <= count; ++i) deadlines.push_back(start + i * period);
  return deadlines;
}

TEST(WatchMode, EachFrameIsDueOnePeriodAfterTheOneBeforeAndTheRateShowsThePace) {
  const WatchedRun run({50, false}, -1);
  EXPECT_EQ(run.time.waits, everyPeriod(milliseconds(7), milliseconds(20), 200));
  EXPECT_EQ(run.frame, 200);
  EXPECT_EQ(run.printed, " 50 \r\n");
}

TEST(WatchMode, ALateFrameIsNotMadeUpForByHurryingTheNextOnes) {
  // Frames 0, 1, 2 on time; then five seconds stopped; frame 3 is late and shown at once,
  // frame 4 one period after it.
  const WatchedRun run({10, false}, 4, 2, std::chrono::seconds(5));
  const Duration start = milliseconds(7);
  const std::vector<Duration> expected = {start + milliseconds(100), start + milliseconds(200),
                                          start + milliseconds(300), start + milliseconds(5400)};
  EXPECT_EQ(run.time.waits, expected);
  EXPECT_EQ(run.frame, 4);
}

struct LateFrameCase {
  int framesPerSecond;
  Duration lateBy;  // frame 3's lateness
};

class WatchModeLateFrame : public testing::TestWithParam<LateFrameCase> {};

TEST_P(WatchModeLateFrame, KeepsThePaceOfTheStart) {
  const LateFrameCase& c = GetParam();
  const Duration period = Duration(std::chrono::seconds(1)) / c.framesPerSecond;
  const WatchedRun run({c.framesPerSecond, false}, 6, 2, period + c.lateBy);
  EXPECT_EQ(run.time.waits, everyPeriod(milliseconds(7), period, 7)) << "frames 4 to 6 due on time all the same";
}

// Less than a period late, and up to a tenth of a second late where that is more.
INSTANTIATE_TEST_SUITE_P(LateByLittle, WatchModeLateFrame,
                         testing::Values(LateFrameCase{10, milliseconds(30)}, LateFrameCase{1000, milliseconds(5)},
                                         LateFrameCase{1000, milliseconds(99)}),
                         [](const testing::TestParamInfo<LateFrameCase>& param) {
                           return std::to_string(param.param.framesPerSecond) + "PerSecond" +
                                  std::to_string(std::chrono::duration_cast<milliseconds>(param.param.lateBy).count()) +
                                  "MillisecondsLate";
                         });

TEST(WatchMode, TheLoopStartsAgainAtFrameZeroUntilAKeyAndCountsEveryFrameShown) {
  const WatchedRun firstFrame({0, false}, 0);
  const WatchedRun looped({0, true}, 200);  // the key comes with frame 0 of the second time round
  EXPECT_EQ(looped.frame, 0);
  EXPECT_EQ(looped.framesCounted, 200);
  EXPECT_EQ(looped.keyboard.polls, 201);
  EXPECT_TRUE(looped.time.waits.empty()) << "no rate asked: no pacing";
  // Frame 0 drawn again over frame 199 is frame 0 as the first run drew it (the rate,
  // drawn on the console only, is not in either picture).
  EXPECT_TRUE(looped.pixels == firstFrame.pixels);
}

TEST(WatchMode, TheRateOfALoopedRunIsEveryFrameCountedOverTheElapsedTime) {
  struct Case {
    WatchMode watch;
    int keyAtPoll;
    const char* printed;
  };
  // 25 frames a second: 40 ms each. A key with frame 199 of the second time round stops
  // after 400 frames drawn, 16 s, and counts 399 of them, as a key always counts one less.
  for (const Case& c :
       {Case{{25, true}, 399, " 24.9375 \r\n"}, Case{{25, false}, 399, " 25 \r\n"}, Case{{4, true}, 1, " 2 \r\n"}}) {
    SCOPED_TRACE(c.printed);
    const WatchedRun run(c.watch, c.keyAtPoll);
    EXPECT_EQ(run.printed, c.printed);
  }
}

TEST(FrameRate, CountsBeyondTheSixteenBitFrameCounterAreExact) {
  EXPECT_EQ(frameRate(1'000'000, 0.0f, 20000.0f), 50.0f);
  EXPECT_EQ(frameRate(std::int64_t{1} << 40, 0.0f, 1024.0f), 1073741824.0f);
}

}  // namespace

}  // namespace orbitals
