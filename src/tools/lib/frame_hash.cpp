#include "tools/lib/frame_hash.h"

#include <array>
#include <cstdio>

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::uint64_t frameHash(const FrameBuffer& frameBuffer) {
  std::array<std::uint8_t, kFrameBufferSize> bytes;
  for (int offset = 0; offset < kFrameBufferSize; ++offset) bytes[offset] = frameBuffer.load(offset);
  return fnv1a64(bytes);
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
