// The demo on a web page: the program's one thread is the page's, and it gives way to the
// browser at every key poll and key wait.
#include "adapters/browser/page_clock.h"
#include "adapters/browser/page_events.h"
#include "adapters/browser/page_keyboard.h"
#include "adapters/browser/page_presenter.h"
#include "adapters/browser/page_run_control.h"
#include "machine/display.h"
#include "renderer/animation_driver.h"

int main() {
  static PagePresenter presenter;
  static Display display(presenter, true);
  static PageKeyboard keyboard;
  static PageClock clock;
  static PageRunControl runControl(display, keyboard);
  static AnimationDriver driver(display, keyboard, clock, runControl);
  startCollectingKeyPresses();
  driver.run();
}
