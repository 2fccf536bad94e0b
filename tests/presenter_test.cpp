#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/fallback_presenter.h"
#include "machine/presented_picture.h"
#include "adapters/sdl/sdl_window_presenter.h"
#include "adapters/terminal/terminal_presenter.h"

namespace {

using Clock = MainThreadPresenter::Clock;

TEST(PresentedPicture, WidensComponentsToEightBits) {
  struct Case {
    std::uint8_t component;
    std::uint8_t expected;
  };
  // round(c * 255 / 63): 1 -> 4.05, 31 -> 125.48, 32 -> 129.52.
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{31, 125}, Case{32, 130}, Case{62, 251}, Case{63, 255}}) {
    EXPECT_EQ(componentTo8Bit(c.component), c.expected) << int{c.component};
  }
  EXPECT_EQ(argbOf({63, 1, 32}), 0xFFFF0482u);
}

TEST(PresentedPicture, ColoursEveryPixelThroughThePaletteIntoStridedRows) {
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  palette.set(7, {63, 0, 0});
  palette.set(9, {0, 0, 63});
  pixels->store(0, 7);
  pixels->store(kFrameBufferSize - 1, 9);
  constexpr int kStride = kScreenWidth + 3;
  constexpr std::uint32_t kUntouched = 0x12345678;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kStride) * kScreenHeight, kUntouched);

  pictureToArgb(*pixels, palette, out.data(), kStride);

  EXPECT_EQ(out[0], 0xFFFF0000u);
  EXPECT_EQ(out[1], 0xFF000000u);
  EXPECT_EQ(out[kScreenWidth], kUntouched);  // the row's padding
  EXPECT_EQ(out[static_cast<std::size_t>(kStride) * (kScreenHeight - 1) + kScreenWidth - 1], 0xFF0000FFu);
}

TEST(PresentedPicture, FitsFourByThreeCentredInAnyArea) {
  struct Case {
    int width, height;
    long long unitWidth, unitHeight;
    PictureRect expected;
  };
  const Case cases[] = {
      {960, 720, 1, 1, {0, 0, 960, 720}},       // exactly 4:3
      {1280, 720, 1, 1, {160, 0, 960, 720}},    // wide: bars left and right
      {800, 800, 1, 1, {0, 100, 800, 600}},     // tall: bars above and below
      {1001, 750, 1, 1, {0, 0, 1000, 750}},     // one column left over
      {641, 480, 1, 1, {0, 0, 640, 480}},       // 640 x 480 rounds back
      {100, 74, 1, 1, {0, 0, 99, 74}},          // 98.67 rounds to 99
      {120, 40, 1, 2, {6, 0, 107, 40}},         // cells twice as high as wide
      {80, 24, 1, 2, {8, 0, 64, 24}},
      {40, 40, 1, 2, {0, 12, 40, 15}},          // narrow terminal
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitFourByThree(c.width, c.height, c.unitWidth, c.unitHeight), c.expected)
        << c.width << " x " << c.height << " units " << c.unitWidth << ":" << c.unitHeight;
  }
}

TEST(TerminalPicturePlace, FitsTheCellsCentredUpToTheirUsefulSize) {
  struct Case {
    int columns, rows, pixelWidth, pixelHeight;
    PictureRect expected;
  };
  const Case cases[] = {
      {80, 24, 0, 0, {8, 0, 64, 24}},          // cells taken as twice as high as wide
      {80, 24, 720, 432, {8, 0, 64, 24}},      // 9 x 18 pixel cells: the same
      {80, 24, 800, 384, {14, 0, 51, 24}},     // 10 x 16 pixel cells: fewer columns
      {40, 40, 0, 0, {0, 12, 40, 15}},         // narrow
      {300, 90, 0, 0, {70, 15, 160, 60}},      // no wider than 160 cells
      {200, 200, 1600, 1600, {33, 50, 133, 100}},  // square cells: no higher than 100
      {1, 1, 0, 0, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminalPicturePlace(c.columns, c.rows, c.pixelWidth, c.pixelHeight), c.expected)
        << c.columns << " x " << c.rows << " cells of " << c.pixelWidth << " x " << c.pixelHeight << " pixels";
  }
}

TerminalPicture pictureOf(int width, int height, char32_t symbol) {
  TerminalPicture picture{2, 1, width, height, {}};
  picture.cells.assign(static_cast<std::size_t>(width) * height, TerminalCell{symbol, 0x102030, 0x405060});
  return picture;
}

TEST(TerminalUpdateText, SendsNothingWhenNothingChanged) {
  const TerminalPicture picture = pictureOf(5, 3, U'\u2580');
  EXPECT_EQ(terminalUpdateText(picture, picture), "");
}

TEST(TerminalUpdateText, RewritesOnlyTheChangedCellsOfEachRow) {
  const TerminalPicture before = pictureOf(6, 3, U' ');
  TerminalPicture after = before;
  after.cells[1 * 6 + 2] = {U'\u2580', 0xFF0000, 0x405060};
  after.cells[1 * 6 + 4] = {U'\u2596', 0xFF0000, 0x0000FF};

  // Row 2 of the picture is screen row 3; its cells 3..5 start at screen column 5.
  EXPECT_EQ(terminalUpdateText(before, after),
            "\x1b[3;5H"
            "\x1b[38;2;255;0;0m\x1b[48;2;64;80;96m\u2580"
            "\x1b[38;2;16;32;48m "
            "\x1b[38;2;255;0;0m\x1b[48;2;0;0;255m\u2596");
}

TEST(TerminalUpdateText, RewritesEveryRowWhenThePictureMovedOrResized) {
  const TerminalPicture before = pictureOf(4, 2, U' ');
  TerminalPicture moved = before;
  moved.left = 3;
  const std::string sameColours = "\x1b[38;2;16;32;48m\x1b[48;2;64;80;96m    ";
  EXPECT_EQ(terminalUpdateText(before, moved), "\x1b[2;4H" + sameColours + "\x1b[3;4H" + sameColours);
  EXPECT_EQ(terminalUpdateText(TerminalPicture{}, before), "\x1b[2;3H" + sameColours + "\x1b[3;3H" + sameColours);
}

// A pseudo-terminal of 24 x 10 cells whose output the test reads back.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_col = 24;
    size.ws_row = 10;
    EXPECT_EQ(openpty(&controller_, &terminal_, nullptr, nullptr, &size), 0);
    termios mode{};
    tcgetattr(terminal_, &mode);
    cfmakeraw(&mode);
    tcsetattr(terminal_, TCSANOW, &mode);
    fcntl(controller_, F_SETFL, fcntl(controller_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() {
    close(terminal_);
    close(controller_);
  }
  int fd() const { return terminal_; }
  void resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(terminal_, TIOCSWINSZ, &size);
  }
  // Everything written since the last call.
  std::string output() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t count = read(controller_, buffer, sizeof buffer);
      if (count > 0) {
        text.append(buffer, static_cast<std::size_t>(count));
      } else if (count < 0 && errno == EINTR) {
        continue;
      } else {
        return text;
      }
    }
  }

 private:
  int controller_ = -1;
  int terminal_ = -1;
};

class TerminalPresenterTest : public testing::Test {
 protected:
  std::unique_ptr<FrameBuffer> pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  PseudoTerminal terminal;
  TerminalPresenter presenter{terminal.fd()};
  Clock::time_point later = Clock::now() + std::chrono::hours(1);
};

TEST_F(TerminalPresenterTest, ShowsOnTheAlternateScreenAndRedrawsOnlyOnChange) {
  palette.set(0, {0, 0, 40});
  ASSERT_TRUE(presenter.show(*pixels, palette));
  const std::string first = terminal.output();
  EXPECT_EQ(first.rfind("\x1b[?1049h\x1b[?25l", 0), 0u) << first;
  EXPECT_NE(first.find("\x1b[48;2;0;0;162m"), std::string::npos) << "the picture in its colour";

  presenter.update(later);
  EXPECT_EQ(terminal.output(), "") << "nothing changed";

  palette.set(0, {63, 0, 0});
  presenter.update(later + std::chrono::seconds(1));
  const std::string recoloured = terminal.output();
  EXPECT_NE(recoloured.find("\x1b[48;2;255;0;0m"), std::string::npos) << recoloured;
  EXPECT_EQ(recoloured.find("\x1b[2J"), std::string::npos) << "same size: no clearing";

  presenter.restore();
  EXPECT_EQ(terminal.output(), "\x1b[0m\x1b[?25h\x1b[?1049l");
  presenter.update(later + std::chrono::seconds(2));
  EXPECT_EQ(terminal.output(), "") << "nothing after restore";
}

TEST_F(TerminalPresenterTest, RefitsThePictureWhenTheTerminalIsResized) {
  ASSERT_TRUE(presenter.show(*pixels, palette));
  terminal.output();
  terminal.resize(40, 10);
  presenter.update(later);
  const std::string redrawn = terminal.output();
  // 10 rows of cells twice as high as wide: 27 columns, centred from column 7.
  EXPECT_EQ(redrawn.rfind("\x1b[0m\x1b[2J\x1b[1;7H", 0), 0u) << redrawn;
  EXPECT_NE(redrawn.find("\x1b[10;7H"), std::string::npos) << redrawn;
  presenter.restore();
}

TEST(TerminalPresenter, FailsWhenTheOutputIsNoTerminal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  TerminalPresenter presenter(ends[1]);
  EXPECT_FALSE(presenter.show(*pixels, palette));
  presenter.restore();
  close(ends[1]);
  char byte;
  EXPECT_EQ(read(ends[0], &byte, 1), 0) << "nothing was written";
  close(ends[0]);
}

// Runs show and restore on the main thread, noting which thread ran them.
class RecordingPresenter final : public MainThreadPresenter {
 public:
  std::optional<std::thread::id> showedOn;
  std::optional<std::thread::id> restoredOn;
  bool showResult = true;

  Clock::time_point update(Clock::time_point now) override { return now + std::chrono::milliseconds(5); }

 protected:
  bool showOnMainThread(const FrameBuffer&, const Palette&) override {
    showedOn = std::this_thread::get_id();
    return showResult;
  }
  void restoreOnMainThread() override { restoredOn = std::this_thread::get_id(); }
};

TEST(MainThreadPresenter, RunsAnotherThreadsShowAndRestoreInsidePump) {
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  RecordingPresenter presenter;
  presenter.showResult = false;
  std::atomic<int> finished{0};
  bool shown = true;
  std::thread program([&] {
    shown = presenter.show(*pixels, palette);
    presenter.restore();
    finished = 1;
  });
  while (finished.load() == 0) presenter.pump(std::chrono::milliseconds(10));
  program.join();
  EXPECT_FALSE(shown) << "show's result reaches the caller";
  EXPECT_EQ(presenter.showedOn, std::this_thread::get_id());
  EXPECT_EQ(presenter.restoredOn, std::this_thread::get_id());
}

TEST(MainThreadPresenter, ActsAtOnceOnTheMainThread) {
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  RecordingPresenter presenter;
  EXPECT_TRUE(presenter.show(*pixels, palette));
  presenter.restore();
  EXPECT_EQ(presenter.showedOn, std::this_thread::get_id());
  EXPECT_EQ(presenter.restoredOn, std::this_thread::get_id());
}

// Sets (or, given nullptr, removes) an environment variable for one test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SdlWindowPresenter, PassesKeyDownsOnAndNotesTheWindowClosed) {
  ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  std::vector<SDL_Keycode> keys;
  SdlWindowPresenter presenter([&](const SDL_KeyboardEvent& key) { keys.push_back(key.keysym.sym); });
  ASSERT_TRUE(presenter.show(*pixels, palette)) << SDL_GetError();

  SDL_Event event{};
  event.type = SDL_KEYUP;
  event.key.keysym.sym = SDLK_b;
  SDL_PushEvent(&event);
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&event);
  presenter.pump(std::chrono::milliseconds(0));
  EXPECT_EQ(keys, std::vector<SDL_Keycode>{SDLK_a});
  EXPECT_FALSE(presenter.closeRequested());

  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
  presenter.pump(std::chrono::milliseconds(0));
  EXPECT_TRUE(presenter.closeRequested());
  presenter.restore();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(FallbackPresenter, UsesTheTerminalWhenNoWindowOpens) {
  ScopedVariable driver("SDL_VIDEODRIVER", "no-such-driver");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  PseudoTerminal terminal;
  FallbackPresenter presenter(nullptr, terminal.fd());
  ASSERT_TRUE(presenter.show(*pixels, palette));
  EXPECT_EQ(presenter.showing(), FallbackPresenter::Showing::terminal);
  EXPECT_NE(terminal.output().find("\x1b[?1049h"), std::string::npos);
  presenter.restore();
  EXPECT_EQ(presenter.showing(), FallbackPresenter::Showing::nothing);
  EXPECT_EQ(terminal.output(), "\x1b[0m\x1b[?25h\x1b[?1049l");
}

// Without SDL_VIDEODRIVER, SDL would open an invisible window where no X server answers.
TEST(FallbackPresenter, TakesNoInvisibleWindowWhereThereIsNoDisplay) {
  ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
  ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  for (const char* display : {static_cast<const char*>(nullptr), ":9999"}) {
    if (display != nullptr && access("/dev/dri", F_OK) == 0) continue;  // SDL could show on the graphics device
    ScopedVariable x11("DISPLAY", display);
    auto pixels = std::make_unique<FrameBuffer>();
    Palette palette;
    PseudoTerminal terminal;
    FallbackPresenter presenter(nullptr, terminal.fd());
    ASSERT_TRUE(presenter.show(*pixels, palette));
    EXPECT_EQ(presenter.showing(), FallbackPresenter::Showing::terminal) << (display ? display : "no DISPLAY");
    presenter.restore();
  }
}

TEST(FallbackPresenter, FailsWithNeitherWindowNorTerminal) {
  ScopedVariable driver("SDL_VIDEODRIVER", "no-such-driver");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  FallbackPresenter presenter(nullptr, ends[1]);
  EXPECT_FALSE(presenter.show(*pixels, palette));
  EXPECT_EQ(presenter.showing(), FallbackPresenter::Showing::nothing);
  close(ends[0]);
  close(ends[1]);
}

TEST(FallbackPresenter, PrefersTheWindow) {
  ScopedVariable driver("SDL_VIDEODRIVER", "dummy");
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  PseudoTerminal terminal;
  FallbackPresenter presenter(nullptr, terminal.fd());
  ASSERT_TRUE(presenter.show(*pixels, palette));
  EXPECT_EQ(presenter.showing(), FallbackPresenter::Showing::window);
  EXPECT_EQ(terminal.output(), "");
  presenter.restore();
}

}  // namespace
