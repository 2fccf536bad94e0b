// SPDX-License-Identifier: MIT
#include "adapters/posix/error_console.h"

#include <unistd.h>

#include "adapters/posix/descriptor_output.h"
#include "machine/error_report.h"

namespace orbitals {

namespace {

// Sends a run-time error's report and prompt either to standard output or over the picture.
// report() chooses once, and later writes, endPrompt()'s included, follow that choice.
// repeatOnTheConsole() bypasses it and writes straight to standard output, so it belongs after the
// picture has gone.
constexpr std::string_view kLineEnd = "\r\n";

// The whole text or as much as standard output takes: a failure ends nothing.
void writeToStandardOutput(std::string_view text) { writeAll(STDOUT_FILENO, text); }

}  // namespace

void ErrorConsole::writeToConsole(std::string_view text) {
  if (overThePicture_) {
    display_.writeConsoleText(text);
  } else {
    writeToStandardOutput(text);
  }
}

bool ErrorConsole::report(RunError code, ErrorLocation location) {
  const std::string report = errorReport(code, location);
  overThePicture_ = state_.outputIsConsole && display_.inGraphicsMode();
  writeToConsole(report);
  if (overThePicture_) reportToRepeat_ = report;
  if (!state_.inputIsConsole || !state_.outputIsConsole) return false;
  writeToConsole(kLineEnd);
  writeToConsole(kErrorReportPrompt);
  return true;
}

void ErrorConsole::endPrompt() { writeToConsole(kLineEnd); }

void ErrorConsole::repeatOnTheConsole() {
  if (reportToRepeat_.empty()) return;
  writeToStandardOutput(reportToRepeat_);
  // Emptied so that a second call writes nothing.
  reportToRepeat_.clear();
}

}  // namespace orbitals
