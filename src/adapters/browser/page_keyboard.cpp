#include "adapters/browser/page_keyboard.h"

#include "adapters/browser/page_events.h"
#include "adapters/browser/page_keys.h"

PageKeyboard::PageKeyboard() : console_(keys_, true) {}

void PageKeyboard::takeKeyPresses() {
  while (const std::optional<PageKeyPress> press = takeKeyPress()) {
    if (const std::optional<PcKeystroke> key = translatePageKey(*press)) keys_.push(*key);
  }
}

void PageKeyboard::waitUntilKeyWaiting() {
  takeKeyPresses();
  while (!keys_.waiting()) {
    waitForKeyPress();
    takeKeyPresses();
  }
}

KeyText PageKeyboard::pollKey() {
  yieldToBrowser();
  takeKeyPresses();
  return console_.pollKey();
}

KeyText PageKeyboard::waitKey() {
  waitUntilKeyWaiting();
  return console_.waitKey();
}

void PageKeyboard::waitForNewKey() {
  takeKeyPresses();
  console_.emptyBuffer();
  waitUntilKeyWaiting();
  keys_.take();
}
