// SPDX-License-Identifier: MIT
#include "adapters/posix/run_state.h"

#include <unistd.h>

#include <csignal>

#include "adapters/posix/floating_point_traps.h"

namespace orbitals {

// Prepares floating-point state and signal handling, then asks isatty about standard output and
// input; enhancedKeyboard keeps its default, true.
RunState startRun() {
  resetFloatingPointUnit();
  std::signal(SIGPIPE, SIG_IGN);
  installFloatingPointFaultHandler();
  RunState state;
  state.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  state.inputIsConsole = isatty(STDIN_FILENO) == 1;
  return state;
}

}  // namespace orbitals
