// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <stdexcept>

#include "machine/event_pump.h"

namespace orbitals {

// The run's loop as a test plays it: each pump calls `onPump`, which may type keys. A test
// whose keyboard waits on and on for a key that never comes fails with an exception
// instead of hanging.
class ScriptedEvents final : public EventPump {
 public:
  static constexpr int kMostWaits = 1000;

  void pump() override {
    ++pumps;
    if (onPump) onPump();
  }
  void waitAndPump() override {
    if (++waits > kMostWaits) throw std::runtime_error("waited for a key that never comes");
    pump();
  }

  std::function<void()> onPump;
  int pumps = 0;
  int waits = 0;
};

}  // namespace orbitals
