// SPDX-License-Identifier: MIT
// orbitals: the real-time ray-tracing demo.
//
// One thread: the program's own loop (the animation driver) runs with floating-point traps
// on, and every key poll, key wait and frame's wait lets the machine do its part there and
// then (the run loop: window and terminal events, redraws, signals). Every end of the run
// gives the console back and unwinds to here with its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "adapters/posix/descriptor_output.h"
#include "adapters/posix/floating_point_traps.h"
#include "adapters/posix/local_clock.h"
#include "adapters/posix/posix_run_control.h"
#include "adapters/posix/redirected_keyboard.h"
#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/controlling_terminal.h"
#include "adapters/terminal/terminal_input.h"
#include "app/fallback_presenter.h"
#include "app/options.h"
#include "app/run_loop.h"
#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "machine/key_buffer.h"
#include "renderer/animation_driver.h"

namespace {

// How an end of the run leaves the program's frames for main.
struct RunEnded {
  int exitStatus;
};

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

// The terminal's raw mode. Static: when the X connection breaks, Xlib ends the process with
// exit(), which destroys static objects only; the terminal gets its mode back then too,
// while the window, dead with its server, is left alone.
std::unique_ptr<TerminalInput> gTerminalInput;

int run(const DemoOptions& options) {
  // Without a graphics card the window is drawn by Mesa's software rasterizer, whose
  // thread per core competes with the program for the frame rate; one thread draws the
  // window's single picture easily. A user's own setting stands.
  setenv("LP_NUM_THREADS", "1", 0);
  // The terminal shows what the locale's character set can: block symbols only in UTF-8.
  std::setlocale(LC_CTYPE, "");
  const RunState state = startRun();

  SignalPipe signals;
  if (signals.descriptor() < 0) {
    std::cerr << "orbitals: cannot start: no pipe for the signals (too many open files?)\n";
    return kRunErrorExitStatus;
  }
  KeyBuffer keys;
  // The picture goes to the terminal the user sees even when standard output is redirected.
  const std::optional<ControllingTerminal> terminal = ControllingTerminal::find();
  FallbackPresenter presenter(keys, terminal ? terminal->fd() : -1);
  DescriptorOutput standardOutput(STDOUT_FILENO);
  Display display(presenter, state.outputIsConsole, standardOutput);
  presenter.showTextOf([&display](int row, int column) { return display.characterAt(row, column); });
  if (state.inputIsConsole) {
    gTerminalInput = TerminalInput::start(STDIN_FILENO, keys);
    if (!gTerminalInput) {
      std::cerr << "orbitals: cannot set up the terminal's keyboard: " << std::strerror(errno) << '\n';
      return kRunErrorExitStatus;
    }
  }

  auto finishRun = [&display](int exitStatus) {
    display.restoreAtExit();
    throw RunEnded{exitStatus};
  };
  PosixRunControl* runControlOfRun = nullptr;  // the loop's ends go through it, once it exists
  RunLoop loop(presenter, gTerminalInput.get(), signals,
               [&runControlOfRun](int exitStatus) { runControlOfRun->endWith(exitStatus); });
  ConsoleKeyboard consoleKeyboard(keys, loop, state.enhancedKeyboard);
  auto waitForNewKey = [&consoleKeyboard] {
    if (gTerminalInput) gTerminalInput->discardPending();
    consoleKeyboard.waitForNewKeystroke();
  };
  PosixRunControl runControl(state, display, waitForNewKey, finishRun);
  runControlOfRun = &runControl;
  RedirectedKeyboard redirectedKeyboard(STDIN_FILENO, loop, runControl);
  Keyboard& keyboard = state.inputIsConsole ? static_cast<Keyboard&>(consoleKeyboard) : redirectedKeyboard;
  LocalClock clock;
  AnimationDriver driver(display, keyboard, clock, runControl, loop, options.watch);

  int exitStatus = kRunErrorExitStatus;
  try {
    runWithFloatingPointTraps(runControl, [&driver] { driver.run(); });
  } catch (const RunEnded& end) {
    exitStatus = end.exitStatus;
  } catch (const std::exception& failure) {
    // Out of memory or the like, in a library: the console back first, then the reason.
    display.restoreAtExit();
    gTerminalInput.reset();
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    std::cerr << "orbitals: " << (outOfMemory ? "not enough memory" : failure.what()) << '\n';
  }
  gTerminalInput.reset();
  return exitStatus;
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
  return run(options);
}
