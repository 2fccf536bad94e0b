// SPDX-License-Identifier: MIT
#include "adapters/browser/page_events.h"

#include <emscripten/emscripten.h>

#include <chrono>

#include "adapters/browser/page_keys.h"

namespace {

// The bits of the modifiers as the page's key listener sets them.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kCapsLock = 8;
constexpr int kNumLock = 16;
constexpr int kMaxCodeLength = 32;

}  // namespace

// The page's JavaScript. It cannot live in an anonymous namespace: each is a module import.
EM_JS(void, startCollecting, (), {
  const keys = { presses: [], waiter: null };
  keys.listener = (event) => {
    if (event.metaKey) return;
    event.preventDefault();
    keys.presses.push({
      code: event.code,
      modifiers: (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
                 (event.getModifierState("CapsLock") ? 8 : 0) | (event.getModifierState("NumLock") ? 16 : 0),
    });
    if (keys.waiter) {
      const wake = keys.waiter;
      keys.waiter = null;
      wake();
    }
  };
  window.addEventListener("keydown", keys.listener);
  Module.keys = keys;
});

EM_JS(void, stopCollecting, (), {
  if (Module.keys) window.removeEventListener("keydown", Module.keys.listener);
});

EM_JS(int, takePress, (char* code, int capacity), {
  const press = Module.keys.presses.shift();
  if (!press) return -1;
  stringToUTF8(press.code, code, capacity);
  return press.modifiers;
});

EM_ASYNC_JS(void, yieldOnce, (), {
  if (!Module.yieldChannel) Module.yieldChannel = new MessageChannel();
  const channel = Module.yieldChannel;
  await new Promise((resolve) => {
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(null);
  });
});

EM_ASYNC_JS(void, waitForPress, (), {
  const keys = Module.keys;
  if (keys.presses.length > 0) return;
  await new Promise((resolve) => { keys.waiter = resolve; });
});

EM_ASYNC_JS(void, sleepForMilliseconds, (int milliseconds), {
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
});

EM_JS(void, announce, (const char* report), {
  if (Module.onRunEnded) Module.onRunEnded(UTF8ToString(report));
});

EM_ASYNC_JS(void, neverComeBack, (), {
  await new Promise(() => {});
});

void startCollectingKeyPresses() { startCollecting(); }

void stopCollectingKeyPresses() { stopCollecting(); }

namespace {

// The oldest key press kept and not yet taken.
std::optional<PageKeyPress> takeKeyPress() {
  char code[kMaxCodeLength];
  const int modifiers = takePress(code, kMaxCodeLength);
  if (modifiers < 0) return std::nullopt;
  return PageKeyPress{code,
                      {.shift = (modifiers & kShift) != 0,
                       .ctrl = (modifiers & kCtrl) != 0,
                       .alt = (modifiers & kAlt) != 0,
                       .capsLock = (modifiers & kCapsLock) != 0,
                       .numLock = (modifiers & kNumLock) != 0}};
}

}  // namespace

void endProgram(const std::string& report) {
  announce(report.c_str());
  neverComeBack();
  __builtin_unreachable();
}

void PageEventPump::takeKeyPresses() {
  while (const std::optional<PageKeyPress> press = takeKeyPress()) {
    if (const std::optional<PcKeystroke> key = translatePageKey(*press)) keys_.push(*key);
  }
}

void PageEventPump::pump() {
  presenter_.update(Presenter::Clock::now());
  yieldOnce();
  takeKeyPresses();
}

void PageEventPump::waitAndPump() {
  presenter_.handOver();
  waitForPress();
  takeKeyPresses();
}

PacingClock::Duration PageEventPump::now() { return std::chrono::steady_clock::now().time_since_epoch(); }

void PageEventPump::waitUntil(Duration deadline) {
  presenter_.handOver();
  for (Duration left = deadline - now(); left > Duration::zero(); left = deadline - now()) {
    sleepForMilliseconds(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}
