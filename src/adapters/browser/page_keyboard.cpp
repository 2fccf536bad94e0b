// SPDX-License-Identifier: MIT
#include "adapters/browser/page_keyboard.h"

#include "adapters/browser/page_events.h"
#include "adapters/browser/screen_text.h"

KeyText PageKeyboard::waitKey() {
  tellPage(RunState::kWaiting, screenText(display_));
  return console_.waitKey();
}
