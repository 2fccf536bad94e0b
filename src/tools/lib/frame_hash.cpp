#include "tools/lib/frame_hash.h"

#include <cstdio>

namespace {
constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kPrime = 0x100000001b3ull;
}  // namespace

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t hash = kOffsetBasis;
  for (std::uint8_t byte : bytes) {
    hash ^= byte;
    hash *= kPrime;
  }
  return hash;
}

std::uint64_t frameHash(const FrameBuffer& frameBuffer) {
  std::uint64_t hash = kOffsetBasis;
  for (int offset = 0; offset < kFrameBufferSize; ++offset) {
    hash ^= frameBuffer.load(offset);
    hash *= kPrime;
  }
  return hash;
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
