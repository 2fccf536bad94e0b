// SPDX-License-Identifier: MIT
#include "cli/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace orbitals {

namespace cli {
namespace {

// getopt_long's codes for the options: the built-in ones, then one per given
// option (above every character, so that short names stay themselves).
constexpr int kHelpCode = 'h';
constexpr int kVersionCode = 0x100;
// Option i gets 0x101 + i, so the third one in the table has 0x103. Every code from here up is
// read as a table index; a new built-in code must stay below.
constexpr int kFirstOptionCode = 0x101;

std::string dashed(const Option& option) { return "--" + std::string(option.name); }

// The long name as the user wrote it in `argument`: without its dashes and any "=value".
std::string_view writtenName(std::string_view argument) {
  // "--fsp=30" becomes "fsp"; without a "=", find() gives npos and substr() keeps the whole rest.
  if (argument.starts_with("--")) argument.remove_prefix(2);
  return argument.substr(0, argument.find('='));
}

// getopt_long answers '?' to an ambiguous long name as well as to an unknown one, so the names
// that match are gathered again here to tell the two apart.
[[noreturn]] void throwUnknownOption(std::string_view argument, std::span<const Option> options) {
  const std::string_view written = writtenName(argument);
  std::vector<std::string_view> names{"help", "version"};
  for (const Option& option : options) names.push_back(option.name);
  std::string candidates;
  for (std::string_view name : names)
    if (name.starts_with(written)) candidates += (candidates.empty() ? "--" : ", --") + std::string(name);
  // A comma is put only before a second candidate, so finding one means that at least two names
  // begin with what was written.
  if (candidates.find(',') != std::string::npos)
    throw UsageError("option '--" + std::string(written) + "' is ambiguous: it could be " + candidates);
  throw UsageError("unknown option '--" + std::string(written) + "'");
}

}  // namespace

// Builds getopt_long's tables from `options` and turns each code it returns back into an Option
// for the handler. Operands are handed over after the last option, wherever they stood. Handlers
// run as the reading goes on, so some may have run before --help or an error ends it. getopt_long
// keeps its state in globals, so two calls must not overlap.
Request parseArguments(std::span<const std::string_view> arguments, std::span<const Option> options,
                       const OptionHandler& onOption, const OperandHandler& onOperand) {
  // getopt_long wants mutable C strings and may reorder them.
  std::vector<std::string> storage{"program"};
  for (std::string_view argument : arguments) storage.emplace_back(argument);
  std::vector<char*> argv;
  // Taken only now that storage is complete: adding to it later could move the strings and leave
  // these pointers dangling.
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The null third field makes getopt_long return the code instead of storing it through a
  // pointer.
  std::vector<option> longOptions{{"help", no_argument, nullptr, kHelpCode},
                                  {"version", no_argument, nullptr, kVersionCode}};
  std::string shortOptions = ":h";  // ':' first: a missing value is told apart from an unknown option
  for (std::size_t i = 0; i < options.size(); ++i) {
    const bool takesValue = !options[i].valueName.empty();
    // The name is passed on without a copy or a length, so it must end in a null character, as a
    // string literal does.
    longOptions.push_back({options[i].name.data(), takesValue ? required_argument : no_argument, nullptr,
                           kFirstOptionCode + static_cast<int>(i)});
    // A short name 'o' adds "o:" when it takes a value, else "o".
    if (options[i].shortName != 0) shortOptions += std::string(1, options[i].shortName) + (takesValue ? ":" : "");
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // Codes from kFirstOptionCode up are long options by index, lower ones the character of a short
  // option; null when neither fits.
  auto optionOfCode = [&](int code) -> const Option* {
    if (code >= kFirstOptionCode && code < kFirstOptionCode + static_cast<int>(options.size()))
      return &options[static_cast<std::size_t>(code - kFirstOptionCode)];
    for (const Option& option : options)
      if (option.shortName != 0 && option.shortName == code) return &option;
    return nullptr;
  };

  const int argc = static_cast<int>(argv.size()) - 1;
  optind = 0;  // glibc: start afresh, as for a new program
  opterr = 0;  // the messages are ours
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    // What follows --help is not looked at, so a mistake behind it goes unreported.
    if (code == kHelpCode) return Request::kHelp;
    if (code == kVersionCode) return Request::kVersion;
    if (code == ':') {
      // optopt holds the code of the option whose value is missing, in its long or short form.
      const Option* option = optionOfCode(optopt);
      throw UsageError(dashed(*option) + " needs " + std::string(option->valueName));
    }
    if (code == '?') {
      // optopt: a long option's code when it was given a value it does not take,
      // the character of an unknown short option, 0 for an unknown long one.
      if (optopt == kHelpCode) throw UsageError("--help takes no value");
      if (optopt == kVersionCode) throw UsageError("--version takes no value");
      if (optopt >= kFirstOptionCode) throw UsageError(dashed(*optionOfCode(optopt)) + " takes no value");
      if (optopt != 0) throw UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'");
      throwUnknownOption(argv[optind - 1], options);
    }
    // The value points into `storage`, which ends with this call: a handler that keeps the text
    // must copy it. The same holds for operands.
    onOption(*optionOfCode(code), optarg != nullptr ? std::string_view(optarg) : std::string_view());
  }
  for (int i = optind; i < argc; ++i) onOperand(argv[static_cast<std::size_t>(i)]);
  return Request::kRun;
}

std::string versionText(std::string_view programName) {
  // ORBITALS_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  return std::string(programName) + " (Orbitals) " ORBITALS_VERSION
                                    "\nCopyright (C) 2026 The Orbitals developers.\n"
                                    "MIT License: you are free to change and share it. There is NO WARRANTY.\n";
}

// Only UsageError is caught here; whatever else `parse` throws goes on to the caller.
std::optional<int> handleCommandLine(const Program& program, const std::function<Request()>& parse) {
  try {
    switch (parse()) {
      case Request::kHelp:
        std::fwrite(program.helpText.data(), 1, program.helpText.size(), stdout);
        // Not plain success: help that could not be written, as on a full disk, must end with
        // kExitFailure.
        return finishStandardOutput(program.name, kExitSuccess);
      case Request::kVersion:
        std::fputs(versionText(program.name).c_str(), stdout);
        return finishStandardOutput(program.name, kExitSuccess);
      case Request::kRun: return std::nullopt;
    }
  } catch (const UsageError& error) {
    const std::string name(program.name);
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name.c_str(), error.what(), name.c_str());
  }
  return kExitUsage;
}

std::optional<int> handleCommandLine(const Program& program, int argc, char** argv, std::span<const Option> options,
                                     const OptionHandler& onOption, const OperandHandler& onOperand,
                                     const std::function<void()>& check) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return handleCommandLine(program, [&] {
    const Request request = parseArguments(arguments, options, onOption, onOperand);
    // Called inside the lambda so that its UsageError is reported like the parser's. An empty
    // function would throw when called, hence the test.
    if (request == Request::kRun && check) check();
    return request;
  });
}

void refuseOperand(std::string_view operand) { throw UsageError("unexpected argument '" + std::string(operand) + "'"); }

// With limits 1 and 1000, "60" gives 60; "60x" stops before the end, "+60" and " 60" do not parse,
// and a number too large for long sets the error, so all of these are refused.
long parseWholeNumber(std::string_view text, long minimum, long maximum, std::string_view what) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < minimum || value > maximum)
    throw UsageError("bad " + std::string(what) + " '" + std::string(text) + "': give a whole number from " +
                     std::to_string(minimum) + " to " + std::to_string(maximum));
  return value;
}

int finishStandardOutput(std::string_view programName, int status) {
  // Cleared so that an old error is not blamed. If only an earlier write failed, errno can stay 0
  // and the message then names no cause.
  errno = 0;
  const bool failedBefore = std::ferror(stdout) != 0;
  if (std::fflush(stdout) == 0 && !failedBefore) return status;
  // Saved at once, as the calls below may change errno.
  const int error = errno;
  const std::string name(programName);
  if (error != 0)
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", name.c_str(), std::strerror(error));
  else
    std::fprintf(stderr, "%s: cannot write standard output\n", name.c_str());
  return kExitFailure;
}

}  // namespace cli

}  // namespace orbitals
