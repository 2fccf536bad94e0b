// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "adapters/browser/page_presenter.h"
#include "machine/event_pump.h"
#include "machine/key_buffer.h"
#include "machine/pacing_clock.h"
#include "machine/pc_keyboard.h"

namespace orbitals {

// The page's side of the program's one thread: the browser draws the canvas and delivers key
// presses only while the program gives way to it.
//
// The page's script listens for the keys and the taps and keeps them in Module.input
// ({presses: [{code, modifiers}], wake}; modifier bits Shift 1, Ctrl 2, Alt 4, Caps Lock 8,
// Num Lock 16), also before the program has started, so that a key pressed while the page
// loads is the first one the program takes. The program tells it which presses it takes
// (Module.input.takes: code -> a mask over the 32 combinations of the modifier bits), so that
// the page cancels the browser's own action for those and no others, and tells it how the run
// goes (Module.onRunState(state, text)).

// A key pressed on the page (a key going down, or repeating while held).
struct PageKeyPress {
  std::string code;  // the key's place on the keyboard, as the DOM's KeyboardEvent.code names it
  KeyModifiers modifiers;
};

// Tells the page which key presses the program takes.
void describeTakenKeys();

// How the run goes, as the page's words follow it.
enum class RunState {
  kRunning,    // the animation
  kWaiting,    // the wait for a key after the rate: text is what the screen says
  kReporting,  // an error report on the screen, waiting for a key: text is the report
};
void tellPage(RunState state, std::string_view text);

// The machine's activity on the page. pump() hands the canvas the picture when it is due and
// gives the browser its turn, for as short a time as it can: a message the page posts to
// itself brings the program back, without a timer's minimum delay. waitAndPump() hands it the
// picture and gives way until a key is pressed. Both then put the keys pressed meanwhile into
// the key buffer as the PC stores them (the browser's own keys aside). A frame's wait for its
// time (the watch mode) gives way to the browser meanwhile.
class PageEventPump final : public EventPump, public PacingClock {
 public:
  PageEventPump(PagePresenter& presenter, KeyBuffer& keys) : presenter_(presenter), keys_(keys) {}

  void pump() override;
  void waitAndPump() override;
  Duration now() override;
  void waitUntil(Duration deadline) override;

 private:
  void takeKeyPresses();

  PagePresenter& presenter_;
  KeyBuffer& keys_;
};

// Tells the page that the run has ended (`report` is the error report, or empty) and ends
// the program: it gives way to the browser for good, and the page lets it go.
[[noreturn]] void endProgram(const std::string& report);

}  // namespace orbitals
