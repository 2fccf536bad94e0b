// SPDX-License-Identifier: MIT
#include "tools/lib/frame_hash.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace orbitals {

namespace {

constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
constexpr std::uint64_t kPrime = 0x100000001b3ull;
// A zero byte leaves the xor alone, so eight of them multiply the hash by this.
constexpr std::uint64_t kPrimeToTheEighth = [] {
  std::uint64_t power = 1;
  for (int k = 0; k < 8; ++k) power *= kPrime;
  return power;
}();

// FNV-1a of `chains` byte strings of `length` bytes at once, eight bytes at a
// time: the chains are independent, so their multiplications overlap, and
// eight bytes that are zero in every string take one multiplication per chain.
template <int chains>
void hashSideBySide(const std::uint8_t* const* strings, std::size_t length, std::uint64_t* hashes) {
  static_assert(std::endian::native == std::endian::little);  // byte k of a word is byte k of the string
  std::uint64_t hash[chains];
  for (int c = 0; c < chains; ++c) hash[c] = kOffsetBasis;
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t word[chains];
    std::uint64_t any = 0;
    for (int c = 0; c < chains; ++c) {
      std::memcpy(&word[c], strings[c] + at, sizeof word[c]);
      any |= word[c];
    }
    if (any == 0) {
      for (int c = 0; c < chains; ++c) hash[c] *= kPrimeToTheEighth;
      continue;
    }
    for (int k = 0; k < 8; ++k)
      for (int c = 0; c < chains; ++c) hash[c] = (hash[c] ^ ((word[c] >> (8 * k)) & 0xff)) * kPrime;
  }
  for (; at < length; ++at)
    for (int c = 0; c < chains; ++c) hash[c] = (hash[c] ^ strings[c][at]) * kPrime;
  for (int c = 0; c < chains; ++c) hashes[c] = hash[c];
}

#if defined(__x86_64__)
typedef std::uint64_t EightWords __attribute__((vector_size(64)));

// The chains in the lanes of `vectors` AVX-512 vectors, eight each: a lane
// multiplication where the scalar chains take eight, the same arithmetic
// modulo 2^64. A chain waits for each multiplication, and the vectors' chains
// are independent, so four vectors take hardly longer than one; more do not
// fit in the registers.
template <int vectors>
__attribute__((target("avx512f,avx512dq"))) void hashInLanes(const std::uint8_t* const* strings, std::size_t length,
                                                             std::uint64_t* hashes) {
  static_assert(std::endian::native == std::endian::little);
  EightWords hash[vectors];
  for (int v = 0; v < vectors; ++v)
    hash[v] = EightWords{kOffsetBasis, kOffsetBasis, kOffsetBasis, kOffsetBasis,
                         kOffsetBasis, kOffsetBasis, kOffsetBasis, kOffsetBasis};
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    EightWords words[vectors];
    std::uint64_t any = 0;
    for (int v = 0; v < vectors; ++v) {
      std::uint64_t lanes[8];
      for (int c = 0; c < 8; ++c) {
        std::memcpy(&lanes[c], strings[8 * v + c] + at, sizeof lanes[c]);
        any |= lanes[c];
      }
      std::memcpy(&words[v], lanes, sizeof lanes);
    }
    if (any == 0) {
      for (int v = 0; v < vectors; ++v) hash[v] *= kPrimeToTheEighth;
      continue;
    }
    for (int k = 0; k < 8; ++k)
      for (int v = 0; v < vectors; ++v) hash[v] = (hash[v] ^ ((words[v] >> (8 * k)) & 0xff)) * kPrime;
  }
  for (int v = 0; v < vectors; ++v)
    for (int c = 0; c < 8; ++c) hashes[8 * v + c] = hash[v][c];
  for (; at < length; ++at)
    for (int c = 0; c < 8 * vectors; ++c) hashes[c] = (hashes[c] ^ strings[c][at]) * kPrime;
}

bool hasLaneMultiplication() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"); }

constexpr int kMostVectors = 4;

// Up to 8 * kMostVectors chains at once in vector lanes; a vector's unused
// lanes repeat its last string, and their hashes are dropped.
void hashInLanes(std::span<const FramePixels* const> pictures, std::span<std::uint64_t> hashes) {
  constexpr int kMostChains = 8 * kMostVectors;
  for (std::size_t done = 0; done < pictures.size(); done += kMostChains) {
    const int chains = static_cast<int>(std::min<std::size_t>(kMostChains, pictures.size() - done));
    const int vectors = (chains + 7) / 8;
    const std::uint8_t* strings[kMostChains];
    for (int c = 0; c < 8 * vectors; ++c) strings[c] = pictures[done + std::min(c, chains - 1)]->data();
    std::uint64_t out[kMostChains];
    switch (vectors) {
      case 4: hashInLanes<4>(strings, kFrameBufferSize, out); break;
      case 3: hashInLanes<3>(strings, kFrameBufferSize, out); break;
      case 2: hashInLanes<2>(strings, kFrameBufferSize, out); break;
      default: hashInLanes<1>(strings, kFrameBufferSize, out); break;
    }
    std::copy_n(out, chains, &hashes[done]);
  }
}
#endif

}  // namespace

std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* string = bytes.data();
  std::uint64_t hash;
  hashSideBySide<1>(&string, bytes.size(), &hash);
  return hash;
}

void fnv1a64Together(std::span<const FramePixels* const> pictures, std::span<std::uint64_t> hashes) {
#if defined(__x86_64__)
  static const bool inLanes = hasLaneMultiplication();
  if (inLanes) return hashInLanes(pictures, hashes);
#endif
  constexpr int kMostChains = 8;  // as many as the multiplier keeps busy; more spill
  const std::uint8_t* strings[kMostChains];
  std::size_t done = 0;
  while (done < pictures.size()) {
    const std::size_t left = pictures.size() - done;
    const int chains = left >= 8 ? 8 : left >= 4 ? 4 : left >= 2 ? 2 : 1;
    for (int c = 0; c < chains; ++c) strings[c] = pictures[done + c]->data();
    std::uint64_t* out = &hashes[done];
    switch (chains) {
      case 8: hashSideBySide<8>(strings, kFrameBufferSize, out); break;
      case 4: hashSideBySide<4>(strings, kFrameBufferSize, out); break;
      case 2: hashSideBySide<2>(strings, kFrameBufferSize, out); break;
      default: hashSideBySide<1>(strings, kFrameBufferSize, out); break;
    }
    done += static_cast<std::size_t>(chains);
  }
}

std::uint64_t frameHash(const FrameBuffer& frameBuffer) {
  FramePixels pixels;
  frameBuffer.copyTo(pixels);
  return fnv1a64(pixels);
}

std::string hashText(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace orbitals
