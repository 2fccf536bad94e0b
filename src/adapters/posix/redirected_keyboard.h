// SPDX-License-Identifier: MIT
#pragma once

#include "adapters/posix/descriptor_wait.h"
#include "machine/keyboard.h"
#include "machine/run_control.h"

namespace orbitals {

// The keyboard when standard input is not the console: every poll and every wait reads one
// byte of the input, waiting for it through `wait`, and the end of the input ends the run.
class RedirectedKeyboard : public Keyboard {
 public:
  RedirectedKeyboard(int fd, DescriptorWait& wait, RunControl& runControl);

  KeyText pollKey() override;
  KeyText waitKey() override;

 private:
  KeyText readByte();

  int fd_;
  DescriptorWait& wait_;
  RunControl& runControl_;
};

}  // namespace orbitals
