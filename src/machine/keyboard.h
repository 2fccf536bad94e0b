// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// What a key poll or key wait gives: 0 to 2 bytes; two bytes are 00h and a scan code.
struct KeyText {
  std::uint8_t length = 0;
  std::uint8_t bytes[2] = {0, 0};

  static KeyText none() { return {}; }
  static KeyText character(std::uint8_t code) { return {1, {code, 0}}; }
  static KeyText extended(std::uint8_t scanCode) { return {2, {0, scanCode}}; }
  bool empty() const { return length == 0; }
  friend bool operator==(const KeyText& a, const KeyText& b) {
    return a.length == b.length && (a.length < 1 || a.bytes[0] == b.bytes[0]) &&
           (a.length < 2 || a.bytes[1] == b.bytes[1]);
  }
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Takes one waiting keystroke, never waits; the empty text when none counts.
  virtual KeyText pollKey() = 0;
  // Waits for one keystroke and gives its one byte.
  virtual KeyText waitKey() = 0;
};

}  // namespace orbitals
