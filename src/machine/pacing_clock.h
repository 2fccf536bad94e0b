// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace orbitals {

// A steady time line, apart from the time of day, that the program can wait on: it
// paces the frames when the user asks for a frame rate.
class PacingClock {
 public:
  using Duration = std::chrono::nanoseconds;

  virtual ~PacingClock() = default;
  // The time since an arbitrary origin; it never goes back.
  virtual Duration now() = 0;
  // Returns once now() has reached deadline, at once when it already has.
  virtual void waitUntil(Duration deadline) = 0;
};

}  // namespace orbitals
