#pragma once

class Clock {
 public:
  virtual ~Clock() = default;
  // The local time of day in seconds, to the hundredth, 0 up to but not including 86400.
  virtual float secondsSinceMidnight() = 0;
};
