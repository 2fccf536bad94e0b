// SPDX-License-Identifier: MIT
#include "adapters/browser/page_run_control.h"

#include <cstdint>

#include "adapters/browser/page_events.h"
#include "machine/error_report.h"

namespace orbitals {

PageRunControl::PageRunControl(Display& display, ConsoleKeyboard& keyboard) : display_(display), keyboard_(keyboard) {}

void PageRunControl::endRun() { finish(""); }

void PageRunControl::raiseRunError(RunError code, ErrorLocation location) {
  const std::string report = errorReport(code, location);
  // The page's text gives the report without its line ends.
  const std::string reportLine = report.substr(2, report.size() - 4);
  // Without a picture (a page with no canvas) the page's text alone can show it.
  if (display_.inGraphicsMode()) {
    display_.writeConsoleText(report);
    display_.writeConsoleText("\r\n");
    display_.writeConsoleText(kErrorReportPrompt);
    tellPage(RunState::kReporting, reportLine);
    keyboard_.waitForNewKeystroke();
    display_.writeConsoleText("\r\n");
  }
  finish(reportLine);
}

// WebAssembly's optimiser inlines across the whole module, so the address the caller worked
// out may name a frame further out, even the page's JavaScript. The caller of this function,
// which asks just behind the failing check, is always the program's own code.
ErrorLocation PageRunControl::locationOf(const void*) const {
  const auto offset = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
  return {static_cast<std::uint16_t>(offset >> 16), static_cast<std::uint16_t>(offset & 0xFFFF)};
}

void PageRunControl::finish(const std::string& report) {
  display_.restoreAtExit();
  endProgram(report);
}

}  // namespace orbitals
