// orbitals: the real-time ray-tracing demo.
//
// The main thread stands in for the machine: it runs the presenter that shows
// the screen and carries out every end of the run. The program's own logic runs
// on a thread of its own, with floating-point traps on.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "app/fallback_presenter.h"
#include "app/options.h"
#include "adapters/posix/monotonic_pacing_clock.h"
#include "adapters/posix/floating_point_traps.h"
#include "machine/key_buffer.h"
#include "adapters/posix/local_clock.h"
#include "adapters/posix/posix_run_control.h"
#include "adapters/posix/redirected_keyboard.h"
#include "adapters/terminal/terminal_input.h"
#include "adapters/sdl/window_keys.h"
#include "renderer/animation_driver.h"

namespace {

// The program thread's request to end the run, carried out by the main thread.
class EndOfRun {
 public:
  [[noreturn]] void request(int exitStatus) {
    std::unique_lock lock(mutex_);
    exitStatus_ = exitStatus;
    lock.unlock();
    for (;;) pause();  // the main thread ends the process
  }
  std::optional<int> requested() {
    std::lock_guard lock(mutex_);
    return exitStatus_;
  }

 private:
  std::mutex mutex_;
  std::optional<int> exitStatus_;
};

constexpr auto kPumpInterval = std::chrono::milliseconds(10);

// A standard descriptor that whoever started us left closed would go to the next file
// opened (SDL's device monitor opens a socket at start-up): key reads and the rate line
// would then use that. /dev/null in its place gives an input that has ended and an
// output that takes everything.
void keepStandardDescriptorsOpen() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // open takes the lowest free number: fd itself, as the lower ones are open by now.
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before the descriptors are made safe for the run: --help to a closed output fails as
  // with the other programs.
  DemoOptions options;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const std::optional<int> status =
          cli::handleCommandLine(kDemoProgram, [&] { return readDemoOptions(arguments, options); }))
    return *status;
  keepStandardDescriptorsOpen();
  // Without a graphics card the window is drawn by Mesa's software rasterizer, whose
  // thread per core competes with the program's thread for the frame rate; one thread
  // draws the window's single picture easily. Set before any thread exists; a user's
  // own setting stands.
  setenv("LP_NUM_THREADS", "1", 0);
  const RunState state = startRun();

  // These live until the process ends: the program thread may still be using
  // them when the main thread ends the run.
  static KeyBuffer keys;
  // Never destroyed: when the X connection breaks, Xlib calls exit(), and closing the
  // window from there waits for the dead server for ever.
  static FallbackPresenter& presenter = *new FallbackPresenter([](const SDL_KeyboardEvent& event) {
    if (auto key = translateWindowKey(event)) keys.push(*key);
  });
  static Display display(presenter, state.outputIsConsole);
  static std::unique_ptr<TerminalInput> terminalInput =
      state.inputIsConsole ? TerminalInput::start(STDIN_FILENO, keys) : nullptr;
  static ConsoleKeyboard consoleKeyboard(keys, state.enhancedKeyboard);
  static LocalClock clock;
  static EndOfRun endOfRun;

  auto waitForNewKey = [] {
    if (terminalInput) terminalInput->discardPending();
    consoleKeyboard.emptyBuffer();
    keys.waitAndTake();
  };
  auto finishRun = [](int exitStatus) {
    display.restoreAtExit();
    endOfRun.request(exitStatus);
  };
  static PosixRunControl runControl(state, waitForNewKey, finishRun);
  static RedirectedKeyboard redirectedKeyboard(STDIN_FILENO, runControl);
  Keyboard& keyboard = state.inputIsConsole ? static_cast<Keyboard&>(consoleKeyboard) : redirectedKeyboard;
  static MonotonicPacingClock pacingClock;
  static AnimationDriver driver(display, keyboard, clock, runControl, pacingClock, options.watch);

  // A library that ends the process itself (Xlib does when its connection to the X
  // server breaks) would run the destructors of the objects above while the program
  // thread still waits on them. Registered after them, this runs first instead.
  std::atexit([] {
    if (terminalInput) terminalInput->restore();
    _exit(kRunErrorExitStatus);
  });

  std::thread([] { runProgramThread(runControl, [] { driver.run(); }); }).detach();

  int exitStatus;
  for (;;) {
    presenter.pump(kPumpInterval);
    if (auto requested = endOfRun.requested()) {
      exitStatus = *requested;
      break;
    }
    if (presenter.closeRequested()) {
      exitStatus = kNormalExitStatus;
      break;
    }
    if (int signal = pendingStopSignal()) {
      exitStatus = 128 + signal;
      break;
    }
  }
  presenter.restore();
  if (terminalInput) terminalInput->restore();
  _exit(exitStatus);
}
