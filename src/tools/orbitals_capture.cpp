// SPDX-License-Identifier: MIT
// orbitals-capture: renders frames of the animation without a display, as
// PNG, GIF or raw palette indices, or prints per-frame statistics.
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "tools/lib/capture_options.h"
#include "tools/lib/capture_run.h"

int main(int argc, char** argv) {
  using namespace orbitals;
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  CaptureOptions options;
  const cli::Program program{kCaptureProgramName, kCaptureHelpText};
  if (const std::optional<int> status =
          cli::handleCommandLine(program, [&] { return parseCaptureArguments(arguments, options); }))
    return *status;
  try {
    return runCapture(options, stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "orbitals-capture: %s\n", failure.what());
    return kExitWriteFailed;
  }
}
