// SPDX-License-Identifier: MIT
#include "adapters/browser/page_clock.h"

#include <emscripten/emscripten.h>

// The browser's local time of day; the hundredths are what its milliseconds have reached.
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, readTimeOfDay, (int* hours, int* minutes, int* seconds, int* hundredths), {
  const now = new Date();
  HEAP32[hours >> 2] = now.getHours();
  HEAP32[minutes >> 2] = now.getMinutes();
  HEAP32[seconds >> 2] = now.getSeconds();
  HEAP32[hundredths >> 2] = Math.floor(now.getMilliseconds() / 10);
});
// clang-format on

namespace orbitals {

float PageClock::secondsSinceMidnight() {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
  readTimeOfDay(&hours, &minutes, &seconds, &hundredths);
  return secondsFromTimeOfDay(hours, minutes, seconds, hundredths);
}

}  // namespace orbitals
