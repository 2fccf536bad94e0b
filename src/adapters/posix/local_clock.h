#pragma once

#include "machine/clock.h"

// The time of day h:m:s.c (hundredths) as seconds since midnight: the count of hundredths
// divided by 100 in long double and rounded once more to the nearest float.
float secondsFromTimeOfDay(int hours, int minutes, int seconds, int hundredths);

// The local time of day from the system's real-time clock (so libfaketime can set it).
class LocalClock final : public Clock {
 public:
  float secondsSinceMidnight() override;
};
