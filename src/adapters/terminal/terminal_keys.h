// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

#include "machine/key_buffer.h"

namespace orbitals {

// Turns the bytes a terminal in raw mode sends for the keys typed into the keystrokes a PC
// with a US keyboard would store for the same keys: plain bytes as the character keys that
// type them, xterm and VT escape sequences as cursor, editing and function keys with their
// Shift, Alt and Ctrl forms, ESC before a character as Alt with that key, and UTF-8 characters
// as their CP437 codes (with scan code 0, as typed on the keypad with Alt). A sequence the
// decoder does not know, or one broken off, is dropped whole.
class TerminalKeyDecoder {
 public:
  // The next byte; gives the keystroke it completes, if any.
  std::optional<PcKeystroke> feed(std::uint8_t byte);
  // Called when no byte has followed for a short while: a lone ESC is the Esc key, and a
  // sequence begun is given up.
  std::optional<PcKeystroke> inputPaused();
  // Whether a sequence has begun and the decoder waits for its end (or for a pause).
  bool pending() const { return state_ != State::kGround; }
  // Whether the last byte was an ESC that began nothing yet.
  bool escapeAlone() const { return state_ == State::kEscape; }

 private:
  enum class State {
    kGround,
    kEscape,           // ESC
    kControlSequence,  // ESC [ and its parameters
    kSkipSequence,     // a control sequence too long or of a kind not decoded, up to its end
    kSingleShift,      // ESC O
    kConsoleFunction,  // ESC [ [, the Linux console's F1 to F5
    kUtf8,             // the continuation bytes of a character
  };
  static constexpr int kMaxParameterBytes = 8;

  std::optional<PcKeystroke> restart(std::uint8_t byte);
  std::optional<PcKeystroke> feedGround(std::uint8_t byte);
  std::optional<PcKeystroke> feedEscape(std::uint8_t byte);
  std::optional<PcKeystroke> feedControlSequence(std::uint8_t byte);
  std::optional<PcKeystroke> feedUtf8(std::uint8_t byte);
  std::optional<PcKeystroke> finishControlSequence(std::uint8_t finalByte) const;

  State state_ = State::kGround;
  char parameters_[kMaxParameterBytes] = {};
  int parameterCount_ = 0;
  std::uint32_t codePoint_ = 0;
  std::uint32_t minimumCodePoint_ = 0;  // below it the encoding was overlong
  int continuationBytes_ = 0;
  bool dropCharacter_ = false;  // a character after ESC: Alt with a key not on the US keyboard
};

}  // namespace orbitals
