#include "adapters/posix/posix_run_control.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#include "adapters/posix/floating_point_traps.h"

namespace {

constexpr std::string_view kModuleName = "ORBITALS";
constexpr std::string_view kPrompt = "Hit any key to return to system";
constexpr std::string_view kLineEnd = "\r\n";
constexpr auto kPauseBeforeKeyWait = std::chrono::milliseconds(200);

std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read and written from a signal handler");

void recordStopSignal(int signal) { gStopSignal.store(signal, std::memory_order_relaxed); }

void setSignalAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

std::string_view errorMessage(RunError code) {
  switch (code) {
    case RunError::kIllegalFunctionCall: return "Illegal function call";
    case RunError::kOverflow: return "Overflow";
    case RunError::kDivisionByZero: return "Division by zero";
  }
  return "Overflow";
}

void appendHex4(std::string& text, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

// The whole text or as much as standard output takes: a failure ends nothing.
void writeToStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

RunState startRun() {
  resetFloatingPointUnit();
  setSignalAction(SIGPIPE, SIG_IGN);
  installFloatingPointFaultHandler();
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) setSignalAction(signal, recordStopSignal);
  RunState state;
  state.outputIsConsole = isatty(STDOUT_FILENO) == 1;
  state.inputIsConsole = isatty(STDIN_FILENO) == 1;
  return state;
}

int pendingStopSignal() { return gStopSignal.load(std::memory_order_relaxed); }

std::string errorReport(RunError code, ErrorLocation location) {
  std::string report;
  report += kLineEnd;
  report += errorMessage(code);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  appendHex4(report, location.segment);
  report += ':';
  appendHex4(report, location.offset);
  report += kLineEnd;
  return report;
}

PosixRunControl::PosixRunControl(RunState state, std::function<void()> waitForNewKey,
                                 std::function<void(int)> finishRun)
    : state_(state), waitForNewKey_(std::move(waitForNewKey)), finishRun_(std::move(finishRun)) {}

void PosixRunControl::endRun() {
  resetFloatingPointUnit();
  finish(kNormalExitStatus);
}

void PosixRunControl::raiseRunError(RunError code, ErrorLocation location) {
  resetFloatingPointUnit();
  writeToStandardOutput(errorReport(code, location));
  if (state_.inputIsConsole && state_.outputIsConsole) {
    writeToStandardOutput(kLineEnd);
    writeToStandardOutput(kPrompt);
    std::this_thread::sleep_for(kPauseBeforeKeyWait);
    waitForNewKey_();
    writeToStandardOutput(kLineEnd);
  }
  finish(kRunErrorExitStatus);
}

void PosixRunControl::finish(int exitStatus) {
  finishRun_(exitStatus);
  std::abort();  // the finish hook broke its promise never to return
}
