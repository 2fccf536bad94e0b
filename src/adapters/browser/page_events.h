#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The page's side of the program's one thread: the browser draws the canvas and delivers key
// presses only while the program gives way to it, at a key poll or a key wait.

// A key pressed on the page (a key going down, or repeating while held).
struct PageKeyPress {
  std::string code;  // the key's place on the keyboard, as the DOM's KeyboardEvent.code names it
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// From here on, every key pressed on the page is kept for takeKeyPress, and the browser does
// nothing else with it (shortcuts it reserves for itself aside).
void startCollectingKeyPresses();
// The page's keys are its own again.
void stopCollectingKeyPresses();
// The oldest key press kept and not yet taken.
std::optional<PageKeyPress> takeKeyPress();

// Lets the browser do what it has due (drawing, key presses) and comes back as soon as it has:
// through a message the page posts to itself, which unlike a timer has no minimum delay.
void yieldToBrowser();
// Gives way to the browser until a key press is kept (at once when one is already).
void waitForKeyPress();

// Tells the page that the run has ended: `report` is the error report, or empty.
void announceEndOfRun(const std::string& report);
