// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "renderer/scene.h"

namespace orbitals {

enum class CaptureMode { kPng, kGif, kRaw, kStats };

struct CaptureOptions {
  CaptureMode mode = CaptureMode::kStats;
  int firstFrame = 0;
  int lastFrame = kFrameCount - 1;
  std::string outputPath;  // "-" is standard output; empty for kStats
  bool markBlocks = false;
  int threads = 1;  // renders whole frames on this many threads at once
};

inline constexpr std::string_view kCaptureProgramName = "orbitals-capture";
extern const char kCaptureHelpText[];

// Reads the arguments after the program name into `options`; throws
// cli::UsageError with the reason when they are not a capture.
cli::Request parseCaptureArguments(std::span<const std::string_view> arguments, CaptureOptions& options);

}  // namespace orbitals
