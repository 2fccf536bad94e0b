#include "adapters/browser/page_keys.h"

std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press) {
  if (press.code == "Space") return PcKeystroke{' ', 0x39};
  if (press.code == "Enter") return PcKeystroke{0x0D, 0x1C};
  if (press.code == "Escape") return PcKeystroke{0x1B, 0x01};
  if (press.code.size() == 4 && press.code.starts_with("Key")) {
    return PcKeystroke{static_cast<std::uint8_t>(press.code[3] - 'A' + 'a'), 0x1E};
  }
  return std::nullopt;
}
