#include "adapters/browser/page_run_control.h"

#include <emscripten/emscripten.h>

#include <string_view>

#include "adapters/browser/page_events.h"
#include "adapters/posix/floating_point_traps.h"

namespace {

constexpr std::string_view kPrompt = "Hit any key to return to system";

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

std::string reportLine(RunError code, ErrorLocation location) {
  std::string report(errorMessage(code));
  report += " in module ORBITALS at address ";
  appendHex4(report, location.segment);
  report += ':';
  appendHex4(report, location.offset);
  return report;
}

}  // namespace

// WebAssembly code has no addresses in memory: the location is the offset in the module's code.
ErrorLocation locationOfAddress(const void* address) {
  const auto offset = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
  return {static_cast<std::uint16_t>(offset >> 16), static_cast<std::uint16_t>(offset & 0xFFFF)};
}

PageRunControl::PageRunControl(Display& display, PageKeyboard& keyboard) : display_(display), keyboard_(keyboard) {}

void PageRunControl::endRun() { finish(""); }

void PageRunControl::raiseRunError(RunError code, ErrorLocation location) {
  const std::string report = reportLine(code, location);
  display_.endLine();
  display_.writeText(report);
  display_.endLine();
  display_.endLine();
  display_.writeText(kPrompt);
  keyboard_.waitForNewKey();
  display_.endLine();
  finish(report);
}

void PageRunControl::finish(const std::string& report) {
  display_.restoreAtExit();
  stopCollectingKeyPresses();
  announceEndOfRun(report);
  emscripten_force_exit(0);
}
