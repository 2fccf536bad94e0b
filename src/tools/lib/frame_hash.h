// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "machine/frame_buffer.h"

namespace orbitals {

// FNV-1a, 64 bits, over the bytes in order.
std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes);
// fnv1a64 of each of several pictures, hashes[k] of pictures[k]; the chains
// run side by side, which is several times faster than one after the other.
void fnv1a64Together(std::span<const FramePixels* const> pictures, std::span<std::uint64_t> hashes);
// fnv1a64 of the 64000 bytes of a frame buffer.
std::uint64_t frameHash(const FrameBuffer& frameBuffer);
// The hash as 16 lowercase hex digits.
std::string hashText(std::uint64_t hash);

}  // namespace orbitals
