// SPDX-License-Identifier: MIT
#include "adapters/browser/page_keyboard.h"

#include "adapters/browser/page_events.h"
#include "adapters/browser/screen_text.h"

namespace orbitals {

// Tells the page first, because the console's wait returns only once there is a key.
KeyText PageKeyboard::waitKey() {
  tellPage(RunState::kWaiting, screenText(display_));
  return console_.waitKey();
}

}  // namespace orbitals
