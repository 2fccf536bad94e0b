// SPDX-License-Identifier: MIT
#include "adapters/posix/redirected_keyboard.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace orbitals {

RedirectedKeyboard::RedirectedKeyboard(int fd, DescriptorWait& wait, RunControl& runControl)
    : fd_(fd), wait_(wait), runControl_(runControl) {}

KeyText RedirectedKeyboard::pollKey() { return readByte(); }

KeyText RedirectedKeyboard::waitKey() { return readByte(); }

KeyText RedirectedKeyboard::readByte() {
  for (;;) {
    wait_.waitUntilReadable(fd_);
    std::uint8_t byte = 0;
    const ssize_t count = read(fd_, &byte, 1);
    if (count == 1) return KeyText::character(byte);
    // Interrupted, or an input left non-blocking by whoever started us that had nothing
    // after all: wait for the byte again.
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // The end of the input, or an input that can no longer be read.
    runControl_.endRun();
  }
}

}  // namespace orbitals
