// SPDX-License-Identifier: MIT
#include "machine/key_buffer.h"

namespace orbitals {

bool KeyBuffer::push(PcKeystroke key) {
  if (count_ == kCapacity) return false;
  // The first free slot, wrapping round the ring: with first_ 13 and count_ 4 the key goes to 17 %
  // 15 = 2.
  keys_[(first_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<PcKeystroke> KeyBuffer::take() {
  if (count_ == 0) return std::nullopt;
  const PcKeystroke key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

void KeyBuffer::clear() {
  first_ = 0;
  count_ = 0;
}

}  // namespace orbitals
