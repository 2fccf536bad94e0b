// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Where the program's text goes when standard output is not the console.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes all the bytes unless the output fails; a failure only ends this text.
  virtual void write(std::string_view bytes) = 0;
};
