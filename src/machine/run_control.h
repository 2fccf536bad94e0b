// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// The run-time errors that end a run with a report; the code picks the message.
enum class RunError : std::uint8_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kDivisionByZero = 11,
};

// Where in the program an error happened, shown as "SSSS:OOOO".
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};

class RunControl {
 public:
  virtual ~RunControl() = default;
  // The orderly end: the console given back, exit status 0.
  [[noreturn]] virtual void endRun() = 0;
  // The end with a run-time error report.
  [[noreturn]] virtual void raiseRunError(RunError code, ErrorLocation location) = 0;
  // The location a report gives for an instruction of the program at `codeAddress`.
  virtual ErrorLocation locationOf(const void* codeAddress) const = 0;
  // Whether a floating-point fault stops the faulting operation and reaches raiseRunError by
  // itself. Where it does not (WebAssembly has no traps), the program checks the operations
  // that can fault before it carries them out.
  virtual bool floatingPointFaultsTrap() const { return true; }
};

}  // namespace orbitals
