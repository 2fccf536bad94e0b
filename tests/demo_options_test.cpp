#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

struct Outcome {
  ParsedCommandLine parsed;
  std::string out;
  std::string err;
};

Outcome parse(std::initializer_list<const char*> arguments) {
  std::vector<std::string> words{"orbitals"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  Outcome outcome{parseDemoCommandLine(static_cast<int>(words.size()), argv.data(), out, err), {}, {}};
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

TEST(DemoOptions, WithoutArgumentsTheClassicRun) {
  const Outcome outcome = parse({});
  ASSERT_TRUE(outcome.parsed.options.has_value());
  EXPECT_EQ(outcome.parsed.options->watch.framesPerSecond, 0);
  EXPECT_FALSE(outcome.parsed.options->watch.loop);
  EXPECT_EQ(outcome.out + outcome.err, "");
}

TEST(DemoOptions, WatchOptionsAreTaken) {
  struct Case {
    std::initializer_list<const char*> arguments;
    int framesPerSecond;
    bool loop;
  };
  for (const Case& c : {Case{{"--fps", "50"}, 50, false}, Case{{"--fps=1"}, 1, false}, Case{{"--loop"}, 0, true},
                        Case{{"--loop", "--fps", "1000"}, 1000, true}, Case{{"--fps", "3", "--fps", "7"}, 7, false}}) {
    const Outcome outcome = parse(c.arguments);
    SCOPED_TRACE(*c.arguments.begin());
    ASSERT_TRUE(outcome.parsed.options.has_value()) << outcome.err;
    EXPECT_EQ(outcome.parsed.options->watch.framesPerSecond, c.framesPerSecond);
    EXPECT_EQ(outcome.parsed.options->watch.loop, c.loop);
  }
}

TEST(DemoOptions, HelpAndVersionEndAtOnceWithTheirTextOnStandardOutput) {
  const Outcome help = parse({"--fps", "5", "--help"});
  EXPECT_FALSE(help.parsed.options.has_value());
  EXPECT_EQ(help.parsed.exitStatus, 0);
  EXPECT_EQ(help.out.rfind("Usage: orbitals [--fps N] [--loop]\n", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");

  const Outcome version = parse({"--version"});
  EXPECT_FALSE(version.parsed.options.has_value());
  EXPECT_EQ(version.parsed.exitStatus, 0);
  EXPECT_EQ(version.out.rfind("orbitals 1.", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

TEST(DemoOptions, AWrongWordIsNamedOnStandardErrorWithStatusTwo) {
  struct Case {
    std::initializer_list<const char*> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"--fps", "0"}, "--fps wants a whole number of frames a second from 1 to 1000, not '0'"},
      {{"--fps", "1001"}, "--fps wants a whole number of frames a second from 1 to 1000, not '1001'"},
      {{"--fps", "5x"}, "--fps wants a whole number of frames a second from 1 to 1000, not '5x'"},
      {{"--fps", " 5"}, "--fps wants a whole number of frames a second from 1 to 1000, not ' 5'"},
      {{"--fps", "+5"}, "--fps wants a whole number of frames a second from 1 to 1000, not '+5'"},
      {{"--fps="}, "--fps wants a whole number of frames a second from 1 to 1000, not ''"},
      {{"--fps", "99999999999999999999"},
       "--fps wants a whole number of frames a second from 1 to 1000, not '99999999999999999999'"},
      {{"--fps"}, "--fps wants a value"},
      {{"--loop=1"}, "'--loop=1' takes no value"},
      {{"--frames", "3"}, "unknown option '--frames'"},
      {{"--loop", "-l"}, "unknown option '-l'"},
      {{"now"}, "unexpected argument 'now'"},
      {{"--loop", "now"}, "unexpected argument 'now'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome outcome = parse(c.arguments);
    EXPECT_FALSE(outcome.parsed.options.has_value());
    EXPECT_EQ(outcome.parsed.exitStatus, 2);
    EXPECT_EQ(outcome.err, "orbitals: " + std::string(c.message) + "\nTry 'orbitals --help'.\n");
    EXPECT_EQ(outcome.out, "");
  }
}

}  // namespace
