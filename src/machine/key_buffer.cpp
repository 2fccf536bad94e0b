#include "machine/key_buffer.h"

bool KeyBuffer::push(PcKeystroke key) {
  {
    std::lock_guard lock(mutex_);
    if (count_ == kCapacity) return false;
    keys_[(first_ + count_) % kCapacity] = key;
    ++count_;
  }
  pushed_.notify_one();
  return true;
}

std::optional<PcKeystroke> KeyBuffer::take() {
  std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return takeLocked();
}

PcKeystroke KeyBuffer::waitAndTake() {
  std::unique_lock lock(mutex_);
  pushed_.wait(lock, [this] { return count_ > 0; });
  return takeLocked();
}

PcKeystroke KeyBuffer::takeLocked() {
  PcKeystroke key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

bool KeyBuffer::waiting() const {
  std::lock_guard lock(mutex_);
  return count_ > 0;
}

void KeyBuffer::clear() {
  std::lock_guard lock(mutex_);
  first_ = 0;
  count_ = 0;
}
