// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "adapters/browser/page_events.h"
#include "machine/key_buffer.h"

namespace orbitals {

// The page's keyboard counts as an enhanced one: its grey keys report character E0h.
inline constexpr bool kPageKeyboardIsEnhanced = true;

// The keystroke a PC BIOS with a US keyboard layout stores for a key pressed on the page,
// found by the key's place (KeyboardEvent.code); keys that store nothing give nothing.
std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press);

// What the page does with a key pressed on it.
enum class PageKeyUse {
  // The browser's own: reloading, the address bar, full screen, the developer tools, moving
  // the focus, and its shortcuts with Ctrl (tabs, windows, zoom, find, copy, print, ...) and
  // with Alt (back, forward, home, its menu). The program never sees it.
  kBrowsers,
  // A keystroke that the key poll or the key wait takes: the browser does nothing else with it.
  kTaken,
  // It stores nothing, or a keystroke that the poll and the wait both drop: the program sees
  // it (it takes room in the key buffer), the browser does with it what it always does.
  kIgnored,
};
PageKeyUse pageKeyUse(const PageKeyPress& press);

// The places (KeyboardEvent.code) of the keys that can store a keystroke.
std::vector<std::string_view> pageKeyCodes();

}  // namespace orbitals
