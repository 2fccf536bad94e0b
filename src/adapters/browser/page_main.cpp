// SPDX-License-Identifier: MIT
// The demo on a web page: the program's one thread is the page's, and at every key poll and
// key wait it gives way to the browser, which draws the canvas and delivers the keys.
#include <emscripten/emscripten.h>

#include "adapters/browser/page_clock.h"
#include "adapters/browser/page_events.h"
#include "adapters/browser/page_keyboard.h"
#include "adapters/browser/page_keys.h"
#include "adapters/browser/page_presenter.h"
#include "adapters/browser/page_run_control.h"
#include "machine/console_keyboard.h"
#include "machine/display.h"
#include "machine/key_buffer.h"
#include "renderer/animation_driver.h"

// The page's watch mode, from its address: ?fps=N and &loop=1 (the page has checked both).
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(int, pageFramesPerSecond, (), { return Module.watchMode ? Module.watchMode.framesPerSecond : 0; });
EM_JS(bool, pageLoops, (), { return Module.watchMode ? Module.watchMode.loop : false; });
// clang-format on

namespace orbitals {

namespace {

WatchMode watchModeOfPage() { return {.framesPerSecond = pageFramesPerSecond(), .loop = pageLoops()}; }

// The page is the console: no text ever goes elsewhere.
class NoOutput final : public ByteOutput {
 public:
  void write(std::string_view) override {}
};

}  // namespace

}  // namespace orbitals

int main() {
  using namespace orbitals;
  PagePresenter presenter;
  NoOutput noOutput;
  Display display(presenter, true, noOutput);
  KeyBuffer keys;
  PageEventPump events(presenter, keys);
  ConsoleKeyboard consoleKeyboard(keys, events, kPageKeyboardIsEnhanced);
  PageKeyboard keyboard(consoleKeyboard, display);
  PageClock clock;
  PageRunControl runControl(display, consoleKeyboard);
  AnimationDriver driver(display, keyboard, clock, runControl, events, watchModeOfPage());
  describeTakenKeys();
  tellPage(RunState::kRunning, "");
  driver.run();
}
