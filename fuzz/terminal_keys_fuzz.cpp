// SPDX-License-Identifier: MIT
// Feeds arbitrary terminal input to the key decoder: it must never crash or hang, give only
// keystrokes a US PC keyboard can store, and be ready for a new key after every pause.
// Input: chunks of a length byte and that many bytes, each chunk followed by a pause.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "adapters/terminal/terminal_keys.h"
#include "machine/pc_keyboard.h"

namespace orbitals {

namespace {

using KeystrokeSet = std::set<std::uint16_t>;

std::uint16_t asWord(PcKeystroke key) { return static_cast<std::uint16_t>(key.scanCode << 8 | key.character); }

// Every keystroke the keyboard's table gives for any key with any modifiers, and the CP437
// characters a terminal can type.
KeystrokeSet possibleKeystrokes() {
  KeystrokeSet possible;
  for (int key = 0; key <= 0xFF; ++key) {
    for (int combination = 0; combination < 32; ++combination) {
      const KeyModifiers modifiers{(combination & 1) != 0, (combination & 2) != 0, (combination & 4) != 0,
                                   (combination & 8) != 0, (combination & 16) != 0};
      if (auto keystroke = biosKeystroke(static_cast<PcKey>(key), modifiers)) possible.insert(asWord(*keystroke));
    }
  }
  for (int character = 0x80; character <= 0xFF; ++character) {
    possible.insert(asWord({static_cast<std::uint8_t>(character), 0x00}));
  }
  possible.erase(asWord({0x00, 0x00}));  // Ctrl-Break has no byte sequence
  return possible;
}

void check(bool condition) {
  if (!condition) std::abort();
}

void checkKeystroke(const KeystrokeSet& possible, std::optional<PcKeystroke> key) {
  if (key) check(possible.count(asWord(*key)) == 1);
}

}  // namespace

}  // namespace orbitals

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbitals;
  static const KeystrokeSet possible = possibleKeystrokes();
  TerminalKeyDecoder decoder;
  std::size_t at = 0;
  while (at < size) {
    std::size_t length = data[at++];
    for (; length > 0 && at < size; --length) checkKeystroke(possible, decoder.feed(data[at++]));
    checkKeystroke(possible, decoder.inputPaused());
    check(!decoder.pending());
    TerminalKeyDecoder probe = decoder;
    check(probe.feed('x') == PcKeystroke{'x', 0x2D});
  }
  return 0;
}
