// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "adapters/browser/page_events.h"
#include "machine/key_buffer.h"

// The keystroke a PC BIOS with a US keyboard layout stores for a key pressed on the page,
// found by the key's place (KeyboardEvent.code); keys that store nothing give nothing.
std::optional<PcKeystroke> translatePageKey(const PageKeyPress& press);
