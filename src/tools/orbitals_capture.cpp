// orbitals-capture: renders frames of the animation without a display, as
// PNG, GIF or raw palette indices, or prints per-frame statistics.
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "tools/lib/capture_options.h"
#include "tools/lib/capture_run.h"
#include "tools/lib/output_file.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const ParsedArguments parsed = parseCaptureArguments(arguments);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "orbitals-capture: %s\nTry 'orbitals-capture --help' for more.\n", parsed.error.c_str());
    return kExitBadArguments;
  }
  if (parsed.options.mode == CaptureMode::Help) {
    OutputFile help("-");
    help.write(kCaptureHelpText);
    if (help.close()) return kExitDone;
    std::fprintf(stderr, "orbitals-capture: %s\n", help.errorMessage().c_str());
    return kExitWriteFailed;
  }
  try {
    return runCapture(parsed.options, stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "orbitals-capture: %s\n", failure.what());
    return kExitWriteFailed;
  }
}
