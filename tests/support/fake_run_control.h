// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "machine/run_control.h"

namespace orbitals {

// The run's ends as an exception the test catches: what ended it, with the error's code.
struct RunEnded {
  std::optional<RunError> error;  // nothing for the orderly end
};

class FakeRunControl final : public RunControl {
 public:
  static constexpr ErrorLocation kLocation{0x1234, 0xABCD};

  [[noreturn]] void endRun() override { throw RunEnded{}; }
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation) override { throw RunEnded{code}; }
  ErrorLocation locationOf(const void*) const override { return kLocation; }
};

}  // namespace orbitals
