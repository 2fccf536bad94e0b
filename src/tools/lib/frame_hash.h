#pragma once

#include <cstdint>
#include <span>
#include <string>

// FNV-1a, 64 bits, over the bytes in order.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);
// The hash as 16 lowercase hex digits.
std::string hashText(std::uint64_t hash);
