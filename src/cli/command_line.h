// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orbitals {

// The command lines of the Orbitals programs, read the GNU way with getopt_long:
// --name VALUE and --name=VALUE, unambiguous abbreviations of long names, -x VALUE
// and -xVALUE, "--" to end the options, operands among the options. --help and
// --version are built in. Bad usage is reported as
//   PROGRAM: what was wrong
//   Try 'PROGRAM --help'.
// on standard error with status 2.
namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Thrown by option handlers and later checks; the text says what was wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Option {
  std::string_view name;       // the long name, without the dashes
  char shortName = 0;          // 0: none
  std::string_view valueName;  // empty: takes no value; else how a missing one is named, e.g. "a FILE"
};

struct Program {
  std::string_view name;      // as in its messages, e.g. "orbitals-capture"
  std::string_view helpText;  // what --help prints
};

enum class Request { kRun, kHelp, kVersion };

using OptionHandler = std::function<void(const Option& option, std::string_view value)>;
using OperandHandler = std::function<void(std::string_view operand)>;

// Reads the arguments after the program's name in order and hands each option
// (with its value, or empty) and each operand to the handlers. Stops at --help or
// --version and says which. Throws UsageError for an unknown, ambiguous or
// misused option, or whatever a handler throws.
Request parseArguments(std::span<const std::string_view> arguments, std::span<const Option> options,
                       const OptionHandler& onOption, const OperandHandler& onOperand);

// The text --version prints for the program.
std::string versionText(std::string_view programName);

// What a program's main does with its command line: runs `parse` (which reads
// the arguments, with parseArguments, checks them, and may throw UsageError). On
// --help or --version it prints the text and returns the exit status; on bad
// usage it reports it and returns kExitUsage; returns nothing when the program
// should run.
std::optional<int> handleCommandLine(const Program& program, const std::function<Request()>& parse);

// The same for a program whose options need no more than the handlers and a
// `check` afterwards (the checks that need every option; may throw UsageError):
//   int main(int argc, char** argv) {
//     if (auto status = cli::handleCommandLine(kProgram, argc, argv, kOptions, onOption, cli::refuseOperand))
//       return *status;
std::optional<int> handleCommandLine(const Program& program, int argc, char** argv, std::span<const Option> options,
                                     const OptionHandler& onOption, const OperandHandler& onOperand,
                                     const std::function<void()>& check = {});

// For an operand handler of a program that takes none.
void refuseOperand(std::string_view operand);

// A whole decimal number from `minimum` to `maximum`, nothing else (no sign
// other than '-', no blanks, no trailing characters); `what` names it in the message.
long parseWholeNumber(std::string_view text, long minimum, long maximum, std::string_view what);

// For the end of main: flushes and closes standard output; when that or an
// earlier write failed, reports it and returns kExitFailure, else `status`.
int finishStandardOutput(std::string_view programName, int status);

}  // namespace cli

}  // namespace orbitals
