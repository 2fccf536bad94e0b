// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <initializer_list>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace orbitals {

namespace {

// Checks how readDemoOptions turns the demo's arguments into DemoOptions, and the exact messages
// of the words it refuses. The tests call read(), which starts from default options and returns
// them with the request, while a cli::UsageError passes through to the caller. The last test looks
// for the options in the program's help text.
struct Outcome {
  cli::Request request = cli::Request::kRun;
  DemoOptions options;
};

Outcome read(std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> words(arguments);
  Outcome outcome;
  // The options are filled in place, so what no argument sets keeps its default.
  outcome.request = readDemoOptions(words, outcome.options);
  return outcome;
}

TEST(DemoOptions, WithoutArgumentsTheClassicRun) {
  const Outcome outcome = read({});
  EXPECT_EQ(outcome.request, cli::Request::kRun);
  // Zero stands for no --fps at all; it cannot be mistaken for a given rate, because the option
  // accepts only 1 to 1000.
  EXPECT_EQ(outcome.options.watch.framesPerSecond, 0);
  EXPECT_FALSE(outcome.options.watch.loop);
}

TEST(DemoOptions, WatchOptionsAreTaken) {
  struct Case {
    std::initializer_list<std::string_view> arguments;
    int framesPerSecond;
    bool loop;
  };
  // In the last case --fps is given twice and the later value wins: 3, then 7, leaves 7.
  for (const Case& c : {Case{{"--fps", "50"}, 50, false}, Case{{"--fps=1"}, 1, false}, Case{{"--loop"}, 0, true},
                        Case{{"--loop", "--fps", "1000"}, 1000, true}, Case{{"--fps", "3", "--fps", "7"}, 7, false}}) {
    SCOPED_TRACE(*c.arguments.begin());
    const Outcome outcome = read(c.arguments);
    EXPECT_EQ(outcome.request, cli::Request::kRun);
    EXPECT_EQ(outcome.options.watch.framesPerSecond, c.framesPerSecond);
    EXPECT_EQ(outcome.options.watch.loop, c.loop);
  }
}

TEST(DemoOptions, AWrongWordIsNamed) {
  struct Case {
    std::initializer_list<std::string_view> arguments;
    const char* message;
  };
  // 0 and 1001 lie just outside the range. "--fps=" has a value, an empty one, and fails as a bad
  // number, while "--fps" at the end fails for want of a value.
  const Case cases[] = {
      {{"--fps", "0"}, "bad number of frames a second '0': give a whole number from 1 to 1000"},
      {{"--fps", "1001"}, "bad number of frames a second '1001': give a whole number from 1 to 1000"},
      {{"--fps", "5x"}, "bad number of frames a second '5x': give a whole number from 1 to 1000"},
      {{"--fps="}, "bad number of frames a second '': give a whole number from 1 to 1000"},
      {{"--fps"}, "--fps needs a number of frames a second N"},
      {{"--loop=1"}, "--loop takes no value"},
      {{"--frames", "3"}, "unknown option '--frames'"},
      {{"now"}, "unexpected argument 'now'"},
  };
  for (const Case& c : cases) {
    try {
      read(c.arguments);
      // Reached only if read() returned without throwing.
      ADD_FAILURE() << "taken: " << *c.arguments.begin();
    } catch (const cli::UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(DemoOptions, HelpTellsEveryOption) {
  const std::string_view help = kDemoProgram.helpText;
  for (std::string_view option : {"--fps N", "--loop", "--help", "--version"})
    EXPECT_NE(help.find(option), std::string_view::npos) << option;
}

}  // namespace

}  // namespace orbitals
