// SPDX-License-Identifier: MIT
#include "machine/error_report.h"

#include <cstdint>

namespace orbitals {

namespace {

constexpr std::string_view kModuleName = "ORBITALS";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view errorMessage(RunError code) {
  switch (code) {
    case RunError::kIllegalFunctionCall: return "Illegal function call";
    case RunError::kOverflow: return "Overflow";
    case RunError::kDivisionByZero: return "Division by zero";
  }
  // Reached by a code that matches no case above, which is then reported as an overflow.
  return "Overflow";
}

void appendHex4(std::string& text, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  // Goes from the top four bits down and keeps leading zeros, so the result has four digits:
  // 0x01AF gives 0, 1, A, F at shifts 12, 8, 4, 0.
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string errorReport(RunError code, ErrorLocation location) {
  std::string report;
  report += kLineEnd;
  report += errorMessage(code);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  // Appends to the report in place, so segment 0x12 becomes "0012".
  appendHex4(report, location.segment);
  report += ':';
  appendHex4(report, location.offset);
  report += kLineEnd;
  return report;
}

}  // namespace orbitals
