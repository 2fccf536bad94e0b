// orbitals: the real-time ray-tracing demo.
//
// One thread: the program's own loop (the animation driver) runs with floating-point traps
// on, and every key poll and key wait lets the machine do its part there and then (the run
// loop: window and terminal events, redraws, signals). Every end of the run gives the
// console back and unwinds to here with its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "adapters/posix/descriptor_output.h"
#include "adapters/posix/floating_point_traps.h"
#include "adapters/posix/local_clock.h"
#include "adapters/posix/posix_run_control.h"
#include "adapters/posix/redirected_keyboard.h"
#include "adapters/posix/signal_pipe.h"
#include "adapters/terminal/terminal_input.h"
#include "app/fallback_presenter.h"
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

}  // namespace

int main() {
  keepStandardDescriptorsOpen();
  // Without a graphics card the window is drawn by Mesa's software rasterizer, whose
  // thread per core competes with the program for the frame rate; one thread draws the
  // window's single picture easily. A user's own setting stands.
  setenv("LP_NUM_THREADS", "1", 0);
  const RunState state = startRun();

  SignalPipe signals;
  KeyBuffer keys;
  FallbackPresenter presenter(keys);
  DescriptorOutput standardOutput(STDOUT_FILENO);
  Display display(presenter, state.outputIsConsole, standardOutput);
  if (state.inputIsConsole) gTerminalInput = TerminalInput::start(STDIN_FILENO, keys);

  auto finishRun = [&display](int exitStatus) {
    display.restoreAtExit();
    throw RunEnded{exitStatus};
  };
  RunLoop loop(presenter, gTerminalInput.get(), signals, finishRun);
  ConsoleKeyboard consoleKeyboard(keys, loop, state.enhancedKeyboard);
  auto waitForNewKey = [&consoleKeyboard] {
    if (gTerminalInput) gTerminalInput->discardPending();
    consoleKeyboard.waitForNewKeystroke();
  };
  PosixRunControl runControl(state, waitForNewKey, finishRun);
  RedirectedKeyboard redirectedKeyboard(STDIN_FILENO, loop, runControl);
  Keyboard& keyboard = state.inputIsConsole ? static_cast<Keyboard&>(consoleKeyboard) : redirectedKeyboard;
  LocalClock clock;
  AnimationDriver driver(display, keyboard, clock, runControl);

  int exitStatus = kRunErrorExitStatus;
  try {
    runWithFloatingPointTraps(runControl, [&driver] { driver.run(); });
  } catch (const RunEnded& end) {
    exitStatus = end.exitStatus;
  }
  gTerminalInput.reset();
  return exitStatus;
}
