// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "adapters/browser/page_presenter.h"
#include "machine/event_pump.h"
#include "machine/key_buffer.h"
#include "machine/pacing_clock.h"
#include "machine/pc_keyboard.h"

// The page's side of the program's one thread: the browser draws the canvas and delivers key
// presses only while the program gives way to it.

// A key pressed on the page (a key going down, or repeating while held).
struct PageKeyPress {
  std::string code;  // the key's place on the keyboard, as the DOM's KeyboardEvent.code names it
  KeyModifiers modifiers;
};

// From here on, every key pressed on the page is kept for the event pump, and the browser does
// nothing else with it (shortcuts it keeps for itself aside).
void startCollectingKeyPresses();
// The page's keys are its own again.
void stopCollectingKeyPresses();

// The machine's activity on the page. pump() hands the canvas the picture when it is due and
// gives the browser its turn, for as short a time as it can: a message the page posts to
// itself brings the program back, without a timer's minimum delay. waitAndPump() hands it the
// picture and gives way until a key is pressed. Both then put the keys pressed meanwhile into
// the key buffer as the PC stores them. A frame's wait for its time (the watch mode) gives
// way to the browser meanwhile.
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
