// SPDX-License-Identifier: MIT
#include "renderer/large_buffer.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orbitals {

namespace {

constexpr std::size_t kCacheLine = 64;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a huge page would hold more memory than it saves faults for.
constexpr std::size_t kLeastOnHugePages = kHugePage / 4;

std::size_t roundedUp(std::size_t size, std::size_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

}  // namespace

void* allocateLargeBuffer(std::size_t size) {
  const std::size_t alignment = size >= kLeastOnHugePages ? kHugePage : kCacheLine;
  const std::size_t room = roundedUp(size == 0 ? 1 : size, alignment);
  void* memory = std::aligned_alloc(alignment, room);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only a hint: where the system refuses it, the pages stay small ones.
  if (alignment == kHugePage) madvise(memory, room, MADV_HUGEPAGE);
#endif
  return memory;
}

void releaseLargeBuffer(void* memory) { std::free(memory); }

}  // namespace orbitals
