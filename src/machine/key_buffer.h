#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

// One keystroke as the PC keyboard reports it.
struct PcKeystroke {
  std::uint8_t character = 0;  // AL
  std::uint8_t scanCode = 0;   // AH
  friend bool operator==(const PcKeystroke&, const PcKeystroke&) = default;
};

// The keystrokes typed and not yet taken, oldest first, like the PC's key buffer
// (15 keystrokes; one more is lost). Filled by a presenter's thread, emptied by the program's.
class KeyBuffer {
 public:
  static constexpr int kCapacity = 15;

  bool push(PcKeystroke key);         // false when full; the key is lost
  std::optional<PcKeystroke> take();  // the oldest, or nothing
  // The oldest, waiting for one to be pushed when none is. It sleeps rather than spins:
  // the caller cannot tell the difference, the machine's other cores can.
  PcKeystroke waitAndTake();
  bool waiting() const;
  void clear();

 private:
  PcKeystroke takeLocked();

  mutable std::mutex mutex_;
  std::condition_variable pushed_;
  PcKeystroke keys_[kCapacity];
  int first_ = 0;
  int count_ = 0;
};
