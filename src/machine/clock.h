// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// The time of day h:m:s.c (hundredths) as seconds since midnight: the count of hundredths
// divided by 100 in long double and rounded once more to the nearest float.
inline float secondsFromTimeOfDay(int hours, int minutes, int seconds, int hundredths) {
  const long hundredthsSinceMidnight = ((hours * 60L + minutes) * 60L + seconds) * 100L + hundredths;
  return static_cast<float>(static_cast<long double>(hundredthsSinceMidnight) / 100.0L);
}

class Clock {
 public:
  virtual ~Clock() = default;
  // The local time of day in seconds, to the hundredth, 0 up to but not including 86400.
  virtual float secondsSinceMidnight() = 0;
};

}  // namespace orbitals
