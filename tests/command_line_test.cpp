// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace orbitals {

namespace {

// Checks how cli::parseArguments turns argument lists into options, operands, a request or a usage
// error, and how cli::parseWholeNumber bounds a number. The parser tests share this option table
// and go through parse(), which flattens both callbacks into one list of strings and keeps a
// UsageError as text, so that a case compares plain strings. The names quiet and quieter share a
// prefix, which makes --quie ambiguous while --quiet still matches exactly.
constexpr cli::Option kOptions[] = {
    {"size", 's', "a size N"},
    {"quiet", 'q', {}},
    {"quieter", 0, {}},
};

// What the parser handed over, one entry per option or operand, in order; or why it refused.
struct Parsed {
  cli::Request request = cli::Request::kRun;
  std::vector<std::string> seen;
  std::string error;
};

Parsed parse(std::vector<std::string_view> arguments) {
  Parsed parsed;
  try {
    // When the parser throws, this assignment never completes and request stays kRun, so a test of
    // a refusal has to look at error.
    parsed.request = cli::parseArguments(
        arguments, kOptions,
        [&](const cli::Option& option, std::string_view value) {
          // An option without a value is noted as "quiet=", in the same form as an empty value
          // given by "--size=".
          parsed.seen.push_back(std::string(option.name) + "=" + std::string(value));
        },
        [&](std::string_view operand) { parsed.seen.push_back("operand " + std::string(operand)); });
  } catch (const cli::UsageError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

struct Case {
  std::vector<std::string_view> arguments;
  std::vector<std::string> seen;
};

TEST(CommandLine, HandsOverOptionsInTheGnuFormsAndOperandsAfterThem) {
  // In -qs7 the rest of the word after s is its value, and --si is enough to mean size. Operand a
  // comes after quiet although it was typed first, and behind -- even --quiet is an operand.
  const Case cases[] = {
      {{"--size", "3", "--size=4", "-s", "5", "-s6"}, {"size=3", "size=4", "size=5", "size=6"}},
      {{"-qs7", "--si=8"}, {"quiet=", "size=7", "size=8"}},
      {{"a", "--quiet", "b"}, {"quiet=", "operand a", "operand b"}},
      {{"--", "--quiet", "-"}, {"operand --quiet", "operand -"}},
      {{"--size", "-1"}, {"size=-1"}},
      {{"--size="}, {"size="}},
  };
  for (const Case& given : cases) {
    const Parsed parsed = parse(given.arguments);
    EXPECT_EQ(parsed.error, "") << given.arguments[0];
    EXPECT_EQ(parsed.seen, given.seen) << given.arguments[0];
  }
}

TEST(CommandLine, StopsAtHelpOrVersionBeforeLaterArguments) {
  // A refusal of --bogus would leave request at kRun, so kHelp also proves that the later word was
  // not judged.
  EXPECT_EQ(parse({"--quiet", "-h", "--bogus"}).request, cli::Request::kHelp);
  EXPECT_EQ(parse({"--version", "--bogus"}).request, cli::Request::kVersion);
  EXPECT_EQ(parse({"--bogus", "--help"}).error, "unknown option '--bogus'");
}

struct Refused {
  std::vector<std::string_view> arguments;
  std::string_view error;
};

TEST(CommandLine, NamesWhatWasWrong) {
  // -qx names only the letter that failed, and -s is reported under its long name.
  const Refused cases[] = {
      {{"--bogus=1"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-qx"}, "unknown option '-x'"},
      {{"--quie"}, "option '--quie' is ambiguous: it could be --quiet, --quieter"},
      {{"--quiet=1"}, "--quiet takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--size"}, "--size needs a size N"},
      {{"-s"}, "--size needs a size N"},
  };
  for (const Refused& refused : cases) EXPECT_EQ(parse(refused.arguments).error, refused.error) << refused.arguments[0];
}

TEST(CommandLine, ParseWholeNumberTakesOnlyWholeNumbersInRange) {
  EXPECT_EQ(cli::parseWholeNumber("-5", -5, 5, "offset"), -5);
  EXPECT_EQ(cli::parseWholeNumber("005", -5, 5, "offset"), 5);
  // The last value has more digits than a 64-bit integer can hold: it must be refused, not wrapped
  // into the range.
  for (std::string_view bad : {"", "6", "-6", "+1", " 1", "1 ", "1.0", "0x1", "99999999999999999999999"}) {
    try {
      cli::parseWholeNumber(bad, -5, 5, "offset");
      ADD_FAILURE() << "'" << bad << "' accepted";
    } catch (const cli::UsageError& error) {
      EXPECT_EQ(error.what(), "bad offset '" + std::string(bad) + "': give a whole number from -5 to 5");
    }
  }
}

}  // namespace

}  // namespace orbitals
