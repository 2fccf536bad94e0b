// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/posix/floating_point_traps.h"
#include "app/display_activity.h"
#include "support/pipe.h"
#include "support/pseudo_terminal.h"
#include "support/string_output.h"

namespace orbitals {

namespace {

// A presenter that draws by noting what it would show: for each drawing, the index that all
// pixels hold (-1 when they differ) and whether palette entry 1 was loaded with the same
// picture. Its hooks run on the display's thread.
class RecordingPresenter final : public DrivenPresenter {
 public:
  static constexpr auto kPeriod = std::chrono::milliseconds(1);

  bool show(const FrameBuffer& pixels, const Palette& palette) override {
    pixels_ = &pixels;
    palette_ = &palette;
    volatile double zero = 0;
    dividedByZeroQuietly = std::isinf(1.0 / zero);  // with traps on this would kill the process
    nextDraw_ = SteadyClock::now();
    return true;
  }
  void restore() override { pixels_ = nullptr; }
  SteadyClock::time_point update(SteadyClock::time_point now) override {
    if (pixels_ != nullptr && now >= nextDraw_) {
      draw();
      nextDraw_ = now + kPeriod;
    }
    return SteadyClock::time_point::max();
  }
  SteadyClock::time_point nextDrawing() const override {
    return pixels_ != nullptr ? nextDraw_ : SteadyClock::time_point::max();
  }
  int windowEventDescriptor() const override { return -1; }
  bool closeRequested() const override { return closed; }
  int terminalDescriptor() const override { return terminalFd; }
  void redrawTerminalWhole() override { note(onResized); }
  void suspendTerminal() override {}
  void resumeTerminal() override { note(onResumed); }
  void showTextOf(DrawnCharacterAt) override {}

  struct Drawing {
    int index;
    bool paletteOfTheSamePicture;
  };
  std::vector<Drawing> drawings;
  std::function<void(int index)> onDrawn;
  std::function<void()> onResized;
  std::function<void()> onResumed;
  bool closed = false;
  int terminalFd = -1;  // the terminal it draws on
  bool dividedByZeroQuietly = false;

 private:
  static void note(const std::function<void()>& hook) {
    if (hook) hook();
  }
  void draw() {
    const std::uint8_t first = pixels_->load(0);
    int index = first;
    for (int offset = 1; offset < kFrameBufferSize; ++offset) {
      if (pixels_->load(offset) != first) index = -1;
    }
    drawings.push_back({index, palette_->get(1).r == first % 64});
    if (onDrawn) onDrawn(index);
  }

  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  SteadyClock::time_point nextDraw_{};
};

constexpr PcKeystroke kSeenKey{'s', 0x1F};

class DisplayActivityTest : public testing::Test {
 protected:
  // The program's side as the run's keyboard has it: until a key comes, it sleeps until the
  // display rings and meets it again.
  PcKeystroke nextKey() {
    for (;;) {
      EXPECT_EQ(activity_.meet(display_, keys_), std::nullopt);
      if (const std::optional<PcKeystroke> key = keys_.take()) return *key;
      activity_.waitForRing(-1);
    }
  }
  // The same, until the display has found the end of the run.
  int endOfRun() {
    for (;;) {
      if (const std::optional<int> exitStatus = activity_.meet(display_, keys_)) return *exitStatus;
      activity_.waitForRing(-1);
    }
  }
  void seen() { activity_.typedKeys().push(kSeenKey); }

  SignalPipe signals_;
  RecordingPresenter presenter_;
  StringOutput output_;
  DisplayActivity activity_;
  Display display_{activity_, true, output_};
  KeyBuffer keys_;
};

TEST_F(DisplayActivityTest, DrawsOnlyWholePicturesTheProgramStoredAndTheLastOneAtTheEnd) {
  constexpr int kLastFrame = 150;
  presenter_.onDrawn = [this](int index) {
    if (index == kLastFrame) seen();
  };
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  ASSERT_TRUE(display_.enterGraphicsMode());
  for (int frame = 1; frame <= kLastFrame; ++frame) {
    // Pixel by pixel, as the renderer stores them, and the palette after.
    for (int offset = 0; offset < kFrameBufferSize; ++offset)
      display_.frameBuffer().store(offset, static_cast<std::uint8_t>(frame));
    display_.setPaletteWriteIndex(1);
    for (int component = 0; component < 3; ++component)
      display_.writePaletteComponent(static_cast<std::uint8_t>(frame % 64));
    ASSERT_EQ(activity_.meet(display_, keys_), std::nullopt);
  }
  EXPECT_EQ(nextKey(), kSeenKey) << "woken once the last picture was drawn";
  activity_.stop();

  ASSERT_GE(presenter_.drawings.size(), 2u);
  for (const RecordingPresenter::Drawing& drawing : presenter_.drawings) {
    EXPECT_NE(drawing.index, -1) << "a picture of two frames";
    EXPECT_TRUE(drawing.paletteOfTheSamePicture) << "frame " << drawing.index;
  }
  EXPECT_EQ(presenter_.drawings.back().index, kLastFrame);
}

TEST_F(DisplayActivityTest, DrawsWithTheFloatingPointTrapsOffWhateverTheProgramHas) {
  enableFloatingPointTraps();
  const bool started = activity_.start(presenter_, nullptr, signals_);
  resetFloatingPointUnit();
  ASSERT_TRUE(started);
  ASSERT_TRUE(display_.enterGraphicsMode());
  EXPECT_TRUE(presenter_.dividedByZeroQuietly);
}

TEST_F(DisplayActivityTest, WindowClosedEndsTheRunWithStatusZero) {
  presenter_.closed = true;
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  EXPECT_EQ(endOfRun(), 0);
}

struct StopSignalCase {
  const char* name;
  int signal;
};

class DisplayActivityStopSignal : public DisplayActivityTest, public testing::WithParamInterface<StopSignalCase> {};

TEST_P(DisplayActivityStopSignal, WakesTheSleepingProgramWithTheEndAt128PlusTheSignal) {
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  ASSERT_TRUE(display_.enterGraphicsMode());
  raise(GetParam().signal);
  EXPECT_EQ(endOfRun(), 128 + GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Signals, DisplayActivityStopSignal,
                         testing::Values(StopSignalCase{"Int", SIGINT}, StopSignalCase{"Term", SIGTERM}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DisplayActivityTest, AHangUpSignalEndsTheRunWithStatusOneAndSaysSo) {
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  ASSERT_TRUE(display_.enterGraphicsMode());
  raise(SIGHUP);
  EXPECT_EQ(endOfRun(), 1);
  EXPECT_EQ(activity_.failure(), "the terminal hung up (SIGHUP)");
}

// A terminal that goes away without a signal (its emulator closed; SIGHUP went to the shell
// alone): the terminal of the keys, or the one that shows the picture.
TEST_F(DisplayActivityTest, ATerminalThatHangsUpWithoutASignalEndsTheRunWithStatusOne) {
  for (const bool ofTheKeys : {true, false}) {
    SCOPED_TRACE(ofTheKeys ? "the keys' terminal" : "the picture's terminal");
    PseudoTerminal terminal;
    std::unique_ptr<TerminalInput> input;
    DisplayActivity activity;
    RecordingPresenter presenter;
    if (ofTheKeys) {
      input = TerminalInput::start(terminal.fd(), activity.typedKeys());
      ASSERT_NE(input, nullptr);
    } else {
      presenter.terminalFd = terminal.fd();
    }
    ASSERT_TRUE(activity.start(presenter, input.get(), signals_));
    terminal.hangUp();
    std::optional<int> exitStatus;
    while (!(exitStatus = activity.meet(display_, keys_))) activity.waitForRing(-1);
    EXPECT_EQ(*exitStatus, 1);
    EXPECT_EQ(activity.failure(), "the terminal hung up");
    activity.stop();
  }
}

TEST_F(DisplayActivityTest, ResizedTerminalIsDrawnWhole) {
  presenter_.onResized = [this] { seen(); };
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  raise(SIGWINCH);
  EXPECT_EQ(nextKey(), kSeenKey);
}

class DisplayActivityTerminalTest : public DisplayActivityTest {
 protected:
  void SetUp() override {
    ASSERT_NE(input_, nullptr);
    ASSERT_TRUE(activity_.start(presenter_, input_.get(), signals_));
  }
  void TearDown() override { activity_.stop(); }

  PseudoTerminal terminal_;
  std::unique_ptr<TerminalInput> input_ = TerminalInput::start(terminal_.fd(), activity_.typedKeys());
};

TEST_F(DisplayActivityTerminalTest, KeysTypedReachTheSleepingProgramEscAloneAtOnce) {
  terminal_.type("k");
  EXPECT_EQ(nextKey(), (PcKeystroke{'k', 0x25}));
  terminal_.type("\x1b");
  EXPECT_EQ(nextKey(), (PcKeystroke{0x1B, 0x01}));
  terminal_.type("\x1b[A");
  EXPECT_EQ(nextKey(), (PcKeystroke{0xE0, 0x48})) << "a sequence that arrives together";
}

TEST_F(DisplayActivityTerminalTest, GoingOnAfterAStopTakesTheTerminalsRawModeAgain) {
  presenter_.onResumed = [this] { seen(); };
  // A stop the program did not see coming (SIGSTOP), and the shell's mode meanwhile.
  termios shells{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &shells), 0);
  shells.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(terminal_.fd(), TCSANOW, &shells), 0);
  raise(SIGCONT);
  EXPECT_EQ(nextKey(), kSeenKey);
  termios mode{};
  ASSERT_EQ(tcgetattr(terminal_.fd(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_EQ(mode.c_cc[VINTR], _POSIX_VDISABLE);
}

// The wait of a key poll on redirected input: it ends, true, when the descriptor has a byte
// or has ended, and leaves the byte to the keyboard; with nothing there it ends only as the
// display rings or its time comes, false, so that the program meets the display and sleeps
// again.
TEST_F(DisplayActivityTest, SleepEndsWithInputOnTheDescriptorAndLeavesItThere) {
  presenter_.onDrawn = [this](int) { seen(); };  // a key typed at each drawing: the display rings
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  ASSERT_TRUE(display_.enterGraphicsMode());
  Pipe input;
  // Until the first ending that is true, as the run's wait loops; false if `deadline` came.
  auto waitUntilReadable = [&](SteadyClock::time_point deadline) {
    while (SteadyClock::now() < deadline) {
      if (activity_.waitForRing(input.readEnd(), deadline)) return true;
      activity_.meet(display_, keys_);
    }
    return false;
  };

  const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(10);
  int rings = 0;
  while (rings == 0 && SteadyClock::now() < deadline) {
    activity_.meet(display_, keys_);
    ASSERT_FALSE(activity_.waitForRing(input.readEnd(), deadline)) << "nothing to read yet";
    rings += SteadyClock::now() < deadline;
  }
  EXPECT_EQ(rings, 1) << "the display rang";

  input.send("x");
  ASSERT_TRUE(waitUntilReadable(SteadyClock::now() + std::chrono::seconds(10)));
  char byte = 0;
  EXPECT_EQ(read(input.readEnd(), &byte, 1), 1);
  EXPECT_EQ(byte, 'x');

  input.closeWriteEnd();  // an ended input is readable too: the keyboard reads its end
  ASSERT_TRUE(waitUntilReadable(SteadyClock::now() + std::chrono::seconds(10)));
  EXPECT_EQ(read(input.readEnd(), &byte, 1), 0);
}

TEST_F(DisplayActivityTest, SleepEndsAtItsTime) {
  ASSERT_TRUE(activity_.start(presenter_, nullptr, signals_));
  const SteadyClock::time_point until = SteadyClock::now() + std::chrono::milliseconds(5);
  while (SteadyClock::now() < until) activity_.waitForRing(-1, until);
  EXPECT_GE(SteadyClock::now(), until);
}

}  // namespace

}  // namespace orbitals
