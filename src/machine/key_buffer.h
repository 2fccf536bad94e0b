// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>

namespace orbitals {

// One keystroke as the PC keyboard reports it.
struct PcKeystroke {
  std::uint8_t character = 0;  // AL
  std::uint8_t scanCode = 0;   // AH
  friend bool operator==(const PcKeystroke&, const PcKeystroke&) = default;
};

// The keystrokes typed and not yet taken, oldest first, like the PC's key buffer
// (15 keystrokes; one more is lost). Filled by the window and the terminal when the run's
// loop pumps their events, emptied by the keyboard.
class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;

  bool push(PcKeystroke key);         // false when full; the key is lost
  std::optional<PcKeystroke> take();  // the oldest, or nothing
  void clear();

 private:
  PcKeystroke keys_[kCapacity];
  int first_ = 0;
  int count_ = 0;
};

}  // namespace orbitals
