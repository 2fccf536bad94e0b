// SPDX-License-Identifier: MIT
#include "app/options.h"

namespace orbitals {

namespace {

// Turns the demo's arguments into DemoOptions: cli::parseArguments matches them against kOptions
// and calls the handler in readDemoOptions(), which writes into options.watch. The limit of 1000
// also stands in the help text, so the two must change together.
constexpr int kMostFramesPerSecond = 1000;

constexpr char kHelpText[] =
    R"(Usage: orbitals [--fps N] [--loop]

Traces 200 frames of two spheres above a curved floor as fast as the machine can,
then shows the frame rate it reached and waits for a key. Any key stops the
animation; the next one ends the program.

  --fps N        at most N frames a second (1..1000), to watch the motion;
                 the rate shown is then close to N
  --loop         frame 0 again after the last frame, until a key
  -h, --help     shows this text
      --version  shows the version

Exit status: 0 done, 1 a run-time error was reported (or the run could not start),
2 bad arguments, 128 + N ended by signal N (SIGTERM, SIGINT, SIGHUP).
)";

constexpr cli::Option kOptions[] = {
    {"fps", 0, "a number of frames a second N"},
    {"loop", 0, ""},
};

}  // namespace

const cli::Program kDemoProgram{"orbitals", kHelpText};

// Fields are written while the arguments are being read, so a later bad argument leaves the
// earlier ones set, and of two --fps the last counts.
cli::Request readDemoOptions(std::span<const std::string_view> arguments, DemoOptions& options) {
  auto onOption = [&options](const cli::Option& option, std::string_view value) {
    if (option.name == "fps") {
      options.watch.framesPerSecond =
          static_cast<int>(cli::parseWholeNumber(value, 1, kMostFramesPerSecond, "number of frames a second"));
    } else {
      // Only names from kOptions get here, so what is not fps is loop; a third option needs a
      // branch of its own.
      options.watch.loop = true;
    }
  };
  return cli::parseArguments(arguments, kOptions, onOption, cli::refuseOperand);
}

}  // namespace orbitals
