// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// Waits until a descriptor has something to read, or has ended or failed, while the run's
// loop goes on pumping (see EventPump). Returns at once for a negative descriptor.
class DescriptorWait {
 public:
  virtual ~DescriptorWait() = default;
  virtual void waitUntilReadable(int fd) = 0;
};

}  // namespace orbitals
