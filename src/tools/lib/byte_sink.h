// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// Where an encoder puts the bytes it produces, in order.
using ByteSink = std::function<void(std::span<const std::uint8_t>)>;
