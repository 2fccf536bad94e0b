// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "machine/byte_output.h"

namespace orbitals {

// Writes all the bytes to the descriptor, again after an interrupted or partial write, and
// waiting while a non-blocking descriptor is full; false when a write fails or takes nothing.
bool writeAll(int fd, std::string_view bytes);

// The program's text output on a file descriptor; write errors end only the text at hand.
class DescriptorOutput final : public ByteOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override { writeAll(fd_, bytes); }

 private:
  int fd_;
};

}  // namespace orbitals
