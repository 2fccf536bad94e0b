#pragma once

#include <span>
#include <string>
#include <string_view>

#include "renderer/scene.h"

enum class CaptureMode { Help, Png, Gif, Raw, Stats };

struct CaptureOptions {
  CaptureMode mode = CaptureMode::Help;
  int firstFrame = 0;
  int lastFrame = kFrameCount - 1;
  std::string outputPath;  // "-" is standard output; empty for Help and Stats
  bool markBlocks = false;
  int threads = 1;  // threads rendering whole frames side by side, 1..64
};

// The options, or an error message for the user when `error` is not empty.
struct ParsedArguments {
  CaptureOptions options;
  std::string error;
};

// Reads the arguments after the program name.
ParsedArguments parseCaptureArguments(std::span<const std::string_view> arguments);

extern const char kCaptureHelpText[];
