// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

#include "cli/command_line.h"
#include "renderer/animation_driver.h"

namespace orbitals {

// What the command line asks of the demo. With no arguments: the classic run, as
// fast as the machine renders, 200 frames.
struct DemoOptions {
  WatchMode watch;
};

// The demo's name and --help text.
extern const cli::Program kDemoProgram;

// Reads the arguments after the program's name into `options` (see cli::parseArguments):
// says when --help or --version was asked for; throws cli::UsageError for a wrong one.
cli::Request readDemoOptions(std::span<const std::string_view> arguments, DemoOptions& options);

}  // namespace orbitals
