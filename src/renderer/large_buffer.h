// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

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

// `count` value-initialised Ts in a large buffer; their type needs no destructor.
struct LargeArrayRelease {
  void operator()(void* elements) const { releaseLargeBuffer(elements); }
};
template <typename T>
std::unique_ptr<T[], LargeArrayRelease> makeArrayInLargeBuffer(std::size_t count) {
  static_assert(std::is_trivially_destructible_v<T>);
  T* elements = static_cast<T*>(allocateLargeBuffer(sizeof(T) * count));
  std::uninitialized_value_construct_n(elements, count);
  return std::unique_ptr<T[], LargeArrayRelease>(elements);
}

}  // namespace orbitals
