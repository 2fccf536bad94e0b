// SPDX-License-Identifier: MIT
// Translates arbitrary window key events: it must never crash, key-up and the modifier keys
// alone must give nothing, and modifiers a PC keyboard does not have must change nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "adapters/sdl/window_keys.h"

namespace orbitals {

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isModifierKey(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK;
}

}  // namespace

}  // namespace orbitals

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbitals;
  FuzzedDataProvider provider(data, size);
  while (provider.remaining_bytes() > 0) {
    SDL_KeyboardEvent event{};
    event.type = provider.ConsumeBool() ? SDL_KEYDOWN : provider.ConsumeIntegral<Uint32>();
    event.repeat = provider.ConsumeIntegral<Uint8>();
    // Every value the scan code type can hold, known keys or not.
    event.keysym.scancode = static_cast<SDL_Scancode>(provider.ConsumeIntegralInRange(0, 1023));
    event.keysym.mod = provider.ConsumeIntegral<Uint16>();
    event.keysym.sym = provider.ConsumeIntegral<SDL_Keycode>();

    const std::optional<PcKeystroke> key = translateWindowKey(event);
    if (event.type != SDL_KEYDOWN || isModifierKey(event.keysym.scancode)) check(!key);
    if (key && key->character == 0 && key->scanCode == 0) {
      check(event.keysym.scancode == SDL_SCANCODE_PAUSE && (event.keysym.mod & KMOD_CTRL));
    }
    const Uint16 pcModifiers = KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_CAPS | KMOD_NUM;
    check(translateWindowKey(event.keysym.scancode, event.keysym.mod & pcModifiers) ==
          translateWindowKey(event.keysym.scancode, event.keysym.mod));
    if (event.type == SDL_KEYDOWN) {
      check(key == translateWindowKey(event.keysym.scancode, event.keysym.mod));
    }
  }
  return 0;
}
