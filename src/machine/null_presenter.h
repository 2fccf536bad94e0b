// SPDX-License-Identifier: MIT
#pragma once

#include "machine/presenter.h"

namespace orbitals {

// Shows nothing and always succeeds: for tests and for runs without a screen.
class NullPresenter final : public Presenter {
 public:
  bool show(const FrameBuffer&, const Palette&) override { return true; }
  void restore() override {}
  SteadyClock::time_point update(SteadyClock::time_point) override { return SteadyClock::time_point::max(); }
};

}  // namespace orbitals
