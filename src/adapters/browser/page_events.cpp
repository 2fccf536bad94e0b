// SPDX-License-Identifier: MIT
#include "adapters/browser/page_events.h"

#include <emscripten/emscripten.h>

#include <chrono>
#include <cstdint>

#include "adapters/browser/page_keys.h"
#include "machine/steady_clock.h"

namespace orbitals {

namespace {

// The bits of the modifiers as the page's key listener sets them.
constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;
constexpr int kCapsLock = 8;
constexpr int kNumLock = 16;
// Five independent bits make 2^5 = 32 combinations, which just fill the 32-bit mask that
// describeTakenKeys() builds.
constexpr int kModifierCombinations = 32;
constexpr int kMaxCodeLength = 32;

KeyModifiers modifiersOf(int bits) {
  return {.shift = (bits & kShift) != 0,
          .ctrl = (bits & kCtrl) != 0,
          .alt = (bits & kAlt) != 0,
          .capsLock = (bits & kCapsLock) != 0,
          .numLock = (bits & kNumLock) != 0};
}

}  // namespace

}  // namespace orbitals

// The page's JavaScript. It cannot live in an anonymous namespace: each is a module import.
// The bodies are JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, setTakenKeys, (const char* code, std::uint32_t modifierMask), {
  if (!Module.input.takes) Module.input.takes = new Map();
  Module.input.takes.set(UTF8ToString(code), modifierMask >>> 0);
});

// Takes the oldest press off the queue. An empty queue gives -1, which no set of modifier bits (0
// to 31) can be mistaken for.
EM_JS(int, takePress, (char* code, int capacity), {
  const press = Module.input.presses.shift();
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

// Nothing else runs between the look at the queue and the setting of wake, so no press can slip in
// between and leave the program asleep.
EM_ASYNC_JS(void, waitForPress, (), {
  const input = Module.input;
  if (input.presses.length > 0) return;
  await new Promise((resolve) => { input.wake = resolve; });
  input.wake = null;
});

EM_ASYNC_JS(void, sleepForMilliseconds, (int milliseconds), {
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
});

EM_JS(void, announce, (const char* state, const char* text), {
  if (Module.onRunState) Module.onRunState(UTF8ToString(state), UTF8ToString(text));
});

EM_ASYNC_JS(void, neverComeBack, (), {
  await new Promise(() => {});
});
// clang-format on

namespace orbitals {

// Asks pageKeyUse() about each code with all 32 combinations and sets the bit numbered by the
// combination: Ctrl with Alt is 2 | 4 = 6, so bit 6 tells whether that press is taken.
void describeTakenKeys() {
  for (const std::string_view code : pageKeyCodes()) {
    PageKeyPress press{std::string(code), {}};
    std::uint32_t taken = 0;
    for (int bits = 0; bits < kModifierCombinations; ++bits) {
      press.modifiers = modifiersOf(bits);
      if (pageKeyUse(press) == PageKeyUse::kTaken) taken |= std::uint32_t{1} << bits;
    }
    setTakenKeys(press.code.c_str(), taken);
  }
}

void tellPage(RunState state, std::string_view text) {
  const char* name = "running";
  if (state == RunState::kWaiting) name = "waiting";
  if (state == RunState::kReporting) name = "reporting";
  // The copy adds the terminating zero that UTF8ToString reads up to, which a string_view need not
  // have.
  announce(name, std::string(text).c_str());
}

namespace {

// The oldest key press kept and not yet taken.
std::optional<PageKeyPress> takeKeyPress() {
  char code[kMaxCodeLength];
  const int modifiers = takePress(code, kMaxCodeLength);
  if (modifiers < 0) return std::nullopt;
  return PageKeyPress{code, modifiersOf(modifiers)};
}

}  // namespace

void endProgram(const std::string& report) {
  announce("ended", report.c_str());
  neverComeBack();
  __builtin_unreachable();
}

void PageEventPump::takeKeyPresses() {
  while (const std::optional<PageKeyPress> press = takeKeyPress()) {
    // Only the browser's own keys are dropped here; a press judged kIgnored still goes into the
    // buffer if it has a keystroke.
    if (pageKeyUse(*press) == PageKeyUse::kBrowsers) continue;
    if (const std::optional<PcKeystroke> key = translatePageKey(*press)) keys_.push(*key);
  }
}

// The picture goes first, so that the browser can draw it in the turn yieldOnce() gives; the keys
// come last, to include those delivered in that turn.
void PageEventPump::pump() {
  presenter_.update(SteadyClock::now());
  yieldOnce();
  takeKeyPresses();
}

void PageEventPump::waitAndPump() {
  presenter_.handOver();
  waitForPress();
  takeKeyPresses();
}

PacingClock::Duration PageEventPump::now() { return SteadyClock::now().time_since_epoch(); }

void PageEventPump::waitUntil(Duration deadline) {
  presenter_.handOver();
  // The time left is measured anew after each sleep, since a timer need not end on time; a
  // deadline already past sleeps not at all.
  for (Duration left = deadline - now(); left > Duration::zero(); left = deadline - now()) {
    // Rounded up, so that 0.4 ms left sleeps 1 ms; rounding down would ask for 0 ms over and over.
    sleepForMilliseconds(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
  }
}

}  // namespace orbitals
