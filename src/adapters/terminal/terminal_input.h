#pragma once

#include <termios.h>

#include <memory>
#include <mutex>
#include <thread>

#include "machine/key_buffer.h"
#include "adapters/terminal/terminal_keys.h"

// The keyboard of a terminal: while it runs, the terminal is in raw mode (no echo, no line
// editing, no signals from keys, so that Ctrl+C arrives as 03h, no flow control) and a thread
// of its own turns what the terminal sends into keystrokes in the key buffer.
class TerminalInput {
 public:
  // How long the decoder waits for the rest of a sequence before taking an ESC as the Esc key.
  static constexpr int kEscapeTimeoutMs = 50;

  // Starts on the terminal fd; nothing when fd is not a terminal or its mode cannot be set.
  // Keys typed before the start are kept and come first.
  static std::unique_ptr<TerminalInput> start(int fd, KeyBuffer& keys);

  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;
  ~TerminalInput();

  // Stops the thread and gives the terminal its mode from before the start. Once is enough;
  // a second call does nothing.
  void restore();
  // Drops what the terminal has received and not yet delivered, a sequence half decoded and
  // the keystrokes waiting in the key buffer: what comes next is a new key.
  void discardPending();

 private:
  TerminalInput(int fd, KeyBuffer& keys, const termios& saved, int wakeRead, int wakeWrite);
  void readKeys();
  void deliver(std::optional<PcKeystroke> key);

  int fd_;
  KeyBuffer& keys_;
  termios saved_;
  int wakeRead_;   // the stop signal for the thread's poll
  int wakeWrite_;
  std::mutex decoding_;  // held while bytes are read, decoded and delivered
  TerminalKeyDecoder decoder_;
  std::mutex restoring_;
  bool restored_ = false;
  std::thread reader_;
};
