// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace orbitals {

// Room for a large buffer that a run keeps (the ray table, the frames being
// hashed), aligned to a cache line. On Linux a buffer of a megabyte or so lies
// in transparent huge pages where the system grants them: its 2 MiB page then
// faults in once, where 512 small pages would fault in one at a time. Throws
// std::bad_alloc; releaseLargeBuffer gives it back.
void* allocateLargeBuffer(std::size_t size);
void releaseLargeBuffer(void* memory);

struct LargeBufferRelease {
  template <typename T>
  void operator()(T* object) const {
    object->~T();
    releaseLargeBuffer(object);
  }
};

// A value-initialised T in a large buffer.
template <typename T>
std::unique_ptr<T, LargeBufferRelease> makeInLargeBuffer() {
  return std::unique_ptr<T, LargeBufferRelease>(new (allocateLargeBuffer(sizeof(T))) T());
}

}  // namespace orbitals
