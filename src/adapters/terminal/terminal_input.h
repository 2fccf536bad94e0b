// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>

#include "adapters/terminal/terminal_keys.h"
#include "machine/key_buffer.h"
#include "machine/steady_clock.h"

namespace orbitals {

// The keyboard of a terminal: while it runs, the terminal is in raw mode (no echo, no line
// editing, no interrupt or quit from keys, so that Ctrl+C arrives as 03h, no flow control;
// only the suspend key stops the program), and each readAvailable() turns what the terminal
// has sent into keystrokes in the key buffer. Should the process end without its end (Xlib
// ends it with exit() when the X connection breaks), the terminal gets its mode back all the
// same, at the process's exit.
class TerminalInput {
 public:
  // How long the decoder waits for the rest of a sequence broken off after its ESC and more.
  static constexpr auto kEscapeTimeout = std::chrono::milliseconds(50);

  // Starts on the terminal fd; nothing when fd is not a terminal or its mode cannot be set.
  // Keys typed before the start are kept and come first.
  static std::unique_ptr<TerminalInput> start(int fd, KeyBuffer& keys);

  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;
  // Gives the terminal its mode back (restore).
  ~TerminalInput();

  // Readable when the terminal has sent something.
  int descriptor() const { return fd_; }
  // Decodes what the terminal has sent, never waiting. An ESC that came last, alone, is the
  // Esc key at once: a terminal sends the bytes of a sequence together. A sequence broken
  // off after more than its ESC is given up once kEscapeTimeout has passed by `now`.
  void readAvailable(SteadyClock::time_point now);
  // When a sequence has begun: the time at which readAvailable gives it up; otherwise
  // SteadyClock::time_point::max().
  SteadyClock::time_point deadline() const;
  // Gives the terminal its mode from before the start. Once is enough; a second call does
  // nothing, and neither does readAvailable afterwards.
  void restore();
  // The program is about to stop: the terminal gets its mode from before the start until
  // resume() sets the raw mode again. Neither does anything after restore().
  void suspend();
  void resume();

 private:
  TerminalInput(int fd, KeyBuffer& keys, const termios& saved, const termios& raw);
  void deliver(std::optional<PcKeystroke> key);

  int fd_;
  KeyBuffer& keys_;
  termios saved_;
  termios raw_;
  bool restored_ = false;
  TerminalKeyDecoder decoder_;
  SteadyClock::time_point lastByte_{};
};

}  // namespace orbitals
