// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace orbitals {

// Where bytes go, in the order written: the display's text when standard output is not the
// console, an encoder's image file.
class ByteOutput {
 public:
  virtual ~ByteOutput() = default;
  // Writes all the bytes unless the output fails; a failure only ends what is being written,
  // and the output itself tells of it if anyone needs to know.
  virtual void write(std::string_view bytes) = 0;
};

}  // namespace orbitals
