// SPDX-License-Identifier: MIT
#include "adapters/posix/posix_run_control.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "adapters/posix/descriptor_output.h"
#include "adapters/posix/floating_point_traps.h"
#include "machine/error_report.h"

namespace {

// Prepares the process for a run and brings its different ends to one exit path. endRun(),
// raiseRunError() and endWith() each reset the floating-point unit, then pass a status to
// finish(), which calls the finish hook. errorRaised_ and reportToRepeat_ carry a run-time error's
// outcome there, whichever end arrives.
constexpr std::string_view kLineEnd = "\r\n";
constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(200);

// The whole text or as much as standard output takes: a failure ends nothing.
void writeToStandardOutput(std::string_view text) { writeAll(STDOUT_FILENO, text); }

}  // namespace

RunState startRun() {
  resetFloatingPointUnit();
  std::signal(SIGPIPE, SIG_IGN);
  installFloatingPointFaultHandler();
  RunState state;
  state.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  state.inputIsConsole = isatty(STDIN_FILENO) == 1;
  return state;
}

PosixRunControl::PosixRunControl(RunState state, Display& display, std::function<void()> waitForNewKey,
                                 std::function<void(int)> finishRun)
    : state_(state),
      display_(display),
      waitForNewKey_(std::move(waitForNewKey)),
      finishRun_(std::move(finishRun)) {}

void PosixRunControl::endRun() {
  resetFloatingPointUnit();
  finish(kNormalExitStatus);
}

void PosixRunControl::raiseRunError(RunError code, ErrorLocation location) {
  resetFloatingPointUnit();
  // Set before the key wait: should endWith() end the run during the prompt, finish() still exits
  // with 1.
  errorRaised_ = true;
  const std::string report = errorReport(code, location);
  const bool overThePicture = state_.outputIsConsole && display_.inGraphicsMode();
  auto writeToConsole = [&](std::string_view text) {
    if (overThePicture) {
      display_.writeConsoleText(text);
    } else {
      writeToStandardOutput(text);
    }
  };
  writeToConsole(report);
  if (overThePicture) reportToRepeat_ = report;
  if (state_.inputIsConsole && state_.outputIsConsole) {
    writeToConsole(kLineEnd);
    writeToConsole(kErrorReportPrompt);
    // waitForNewKey_ empties the key buffer first, so a key struck during this pause does not
    // dismiss the prompt unread.
    std::this_thread::sleep_for(kPauseBeforeKeyWait);
    waitForNewKey_();
    writeToConsole(kLineEnd);
  }
  finish(kRunErrorExitStatus);
}

ErrorLocation PosixRunControl::locationOf(const void* codeAddress) const { return locationOfAddress(codeAddress); }

bool PosixRunControl::floatingPointFaultsTrap() const { return kFloatingPointFaultsTrap; }

void PosixRunControl::endWith(int exitStatus) {
  resetFloatingPointUnit();
  finish(exitStatus);
}

void PosixRunControl::finish(int exitStatus) {
  // Filled only when the report was drawn over the picture; the display is restored first so that
  // the text lands on the console's own screen.
  if (!reportToRepeat_.empty()) {
    display_.restoreAtExit();
    writeToStandardOutput(reportToRepeat_);
  }
  // After a run-time error, endWith(143) also gives status 1.
  finishRun_(errorRaised_ ? kRunErrorExitStatus : exitStatus);
  std::abort();  // the finish hook broke its promise never to return
}
