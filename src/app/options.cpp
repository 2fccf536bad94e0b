#include "app/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kMostFramesPerSecond = 1000;
constexpr int kWrongUsageStatus = 2;

// Above every character, so that getopt's optopt tells a known long option from an
// unknown short one.
enum OptionCode : int { kFps = 256, kLoop, kHelp, kVersion };

constexpr option kLongOptions[] = {
    {"fps", required_argument, nullptr, kFps},
    {"loop", no_argument, nullptr, kLoop},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

constexpr std::string_view kUsage =
    "Usage: orbitals [--fps N] [--loop]\n"
    "Traces 200 frames of two spheres above a curved floor as fast as the machine can,\n"
    "then shows the frame rate it reached and waits for a key.\n"
    "\n"
    "  --fps N     at most N frames a second (1 to 1000), to watch the motion;\n"
    "              the rate shown is then close to N\n"
    "  --loop      frame 0 again after the last frame, until a key\n"
    "  --help      this text\n"
    "  --version   the program's name and version\n"
    "\n"
    "Any key stops the animation; the next one ends the program.\n";

// A whole number in 1..kMostFramesPerSecond, nothing else: no sign, blanks or suffix.
bool parseFramesPerSecond(const char* text, int& value) {
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMostFramesPerSecond) return false;
  value = static_cast<int>(parsed);
  return true;
}

ParsedCommandLine wrongUsage(std::ostream& err, std::string_view problem) {
  err << "orbitals: " << problem << "\nTry 'orbitals --help'.\n";
  return {std::nullopt, kWrongUsageStatus};
}

}  // namespace

ParsedCommandLine parseDemoCommandLine(int argc, char* argv[], std::ostream& out, std::ostream& err) {
  DemoOptions options;
  opterr = 0;  // the messages are ours
  optind = 0;  // glibc: start over, so the command line can be read more than once
  for (;;) {
    const int previousIndex = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv, "+", kLongOptions, nullptr);
    if (code == -1) break;
    switch (code) {
      case kFps:
        if (!parseFramesPerSecond(optarg, options.watch.framesPerSecond)) {
          return wrongUsage(err, "--fps wants a whole number of frames a second from 1 to 1000, not '" +
                                     std::string(optarg) + "'");
        }
        break;
      case kLoop:
        options.watch.loop = true;
        break;
      case kHelp:
        out << kUsage;
        return {std::nullopt, 0};
      case kVersion:
        out << "orbitals " << ORBITALS_VERSION << '\n';
        return {std::nullopt, 0};
      default: {
        // getopt_long has moved past the word it could not use; name that word.
        const std::string_view word = argv[previousIndex < argc ? previousIndex : argc - 1];
        if (optopt == kFps) return wrongUsage(err, "--fps wants a value");
        if (optopt > kFps) return wrongUsage(err, "'" + std::string(word) + "' takes no value");
        return wrongUsage(err, "unknown option '" + std::string(word) + "'");
      }
    }
  }
  if (optind < argc) return wrongUsage(err, "unexpected argument '" + std::string(argv[optind]) + "'");
  return {options, 0};
}
