#include "adapters/posix/redirected_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

RedirectedKeyboard::RedirectedKeyboard(int fd, RunControl& runControl)
    : fd_(fd), runControl_(runControl) {}

KeyText RedirectedKeyboard::pollKey() { return readByte(); }

KeyText RedirectedKeyboard::waitKey() { return readByte(); }

KeyText RedirectedKeyboard::readByte() {
  for (;;) {
    std::uint8_t byte = 0;
    ssize_t count = read(fd_, &byte, 1);
    if (count == 1) return KeyText::character(byte);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // An input left non-blocking by whoever started us: wait for the byte all the same.
      pollfd ready{fd_, POLLIN, 0};
      poll(&ready, 1, -1);
      continue;
    }
    // The end of the input, or an input that can no longer be read.
    runControl_.endRun();
  }
}
