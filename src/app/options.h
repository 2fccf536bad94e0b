#pragma once

#include <optional>
#include <ostream>

#include "renderer/animation_driver.h"

// What the command line asks of the demo. With no arguments: the classic run, as
// fast as the machine renders, 200 frames.
struct DemoOptions {
  WatchMode watch;
};

// The outcome of reading the command line: options to run with, or the exit status of
// a run that ends right here (--help and --version: 0 after their text on `out`; a
// wrong option or value: 2 after a message naming it on `err`).
struct ParsedCommandLine {
  std::optional<DemoOptions> options;
  int exitStatus = 0;
};

ParsedCommandLine parseDemoCommandLine(int argc, char* argv[], std::ostream& out, std::ostream& err);
