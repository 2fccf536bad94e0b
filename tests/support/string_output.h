// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "machine/byte_output.h"

namespace orbitals {

// Text output that the test reads back; `failing` takes nothing, as a full disk would.
class StringOutput final : public ByteOutput {
 public:
  void write(std::string_view bytes) override {
    if (!failing) text.append(bytes);
  }
  std::string text;
  bool failing = false;
};

}  // namespace orbitals
