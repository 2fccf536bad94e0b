#include "adapters/browser/page_clock.h"

#include <emscripten/emscripten.h>

EM_JS(int, hundredthsSinceMidnight, (), {
  const now = new Date();
  return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
         Math.floor(now.getMilliseconds() / 10);
});

float PageClock::secondsSinceMidnight() {
  return static_cast<float>(static_cast<long double>(hundredthsSinceMidnight()) / 100.0L);
}
