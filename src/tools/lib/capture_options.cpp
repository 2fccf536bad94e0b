#include "tools/lib/capture_options.h"

#include <optional>

namespace {

// A frame number: one to three decimal digits, within the animation.
std::optional<int> parseFrameNumber(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  if (value >= kFrameCount) return std::nullopt;
  return value;
}

std::string frameError(std::string_view text) {
  return "bad frame number '" + std::string(text) + "': give a whole number from 0 to " +
         std::to_string(kFrameCount - 1);
}

struct OutputOption {
  std::string_view name;
  CaptureMode mode;
  bool takesFile;
};

constexpr OutputOption kOutputOptions[] = {
    {"--png", CaptureMode::Png, true},
    {"--gif", CaptureMode::Gif, true},
    {"--raw", CaptureMode::Raw, true},
    {"--stats", CaptureMode::Stats, false},
};

}  // namespace

ParsedArguments parseCaptureArguments(std::span<const std::string_view> arguments) {
  ParsedArguments parsed;
  CaptureOptions& options = parsed.options;
  std::string_view outputName;  // the output option given, if any
  std::string_view framesName;  // "--frame" or "--frames", if given
  auto fail = [&parsed](std::string message) {
    parsed.error = std::move(message);
    return parsed;
  };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options = CaptureOptions{};
      return parsed;
    }
    // Every other option but --blocks and --stats takes a value; a following
    // option is taken as a forgotten value, not as a file name.
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= arguments.size()) return std::nullopt;
      std::string_view next = arguments[i + 1];
      if (next.empty() || (next.size() > 1 && next[0] == '-')) return std::nullopt;
      ++i;
      return next;
    };

    if (argument == "--blocks") {
      if (options.markBlocks) return fail("--blocks is given twice");
      options.markBlocks = true;
    } else if (argument == "--frame" || argument == "--frames") {
      if (!framesName.empty()) return fail("the frames are given twice (" + std::string(framesName) + " and " +
                                           std::string(argument) + ")");
      framesName = argument;
      std::optional<std::string_view> text = value();
      if (!text) return fail(std::string(argument) + (argument == "--frame" ? " needs a frame number N" : " needs a range A-B"));
      if (argument == "--frame") {
        std::optional<int> frame = parseFrameNumber(*text);
        if (!frame) return fail(frameError(*text));
        options.firstFrame = options.lastFrame = *frame;
      } else {
        std::size_t dash = text->find('-');
        if (dash == std::string_view::npos) return fail("bad range '" + std::string(*text) + "': give it as A-B, e.g. 0-199");
        std::optional<int> first = parseFrameNumber(text->substr(0, dash));
        if (!first) return fail(frameError(text->substr(0, dash)));
        std::optional<int> last = parseFrameNumber(text->substr(dash + 1));
        if (!last) return fail(frameError(text->substr(dash + 1)));
        if (*first > *last) return fail("bad range '" + std::string(*text) + "': the first frame comes after the last");
        options.firstFrame = *first;
        options.lastFrame = *last;
      }
    } else {
      const OutputOption* output = nullptr;
      for (const OutputOption& candidate : kOutputOptions)
        if (argument == candidate.name) output = &candidate;
      if (output == nullptr) {
        if (!argument.empty() && argument[0] == '-' && argument != "-")
          return fail("unknown option '" + std::string(argument) + "'");
        return fail("unexpected argument '" + std::string(argument) + "'");
      }
      if (!outputName.empty())
        return fail("one output at a time: both " + std::string(outputName) + " and " + std::string(argument) + " are given");
      outputName = output->name;
      options.mode = output->mode;
      if (output->takesFile) {
        std::optional<std::string_view> file = value();
        if (!file) return fail(std::string(argument) + " needs a FILE (or - for standard output)");
        options.outputPath = *file;
      }
    }
  }

  if (outputName.empty()) return fail("nothing to do: choose --png, --gif, --raw or --stats");
  if (options.mode == CaptureMode::Png && options.firstFrame != options.lastFrame)
    return fail("--png writes one frame: give it with --frame N");
  if (options.markBlocks && options.mode != CaptureMode::Png && options.mode != CaptureMode::Gif)
    return fail("--blocks marks pictures: use it with --png or --gif");
  return parsed;
}

const char kCaptureHelpText[] =
    R"(Usage: orbitals-capture OUTPUT [--frame N | --frames A-B] [--blocks]

Renders frames of the Orbitals animation (frames 0 to 199, 320 x 200 pixels,
256 palette colours) without a display.

Outputs (exactly one):
  --png FILE     one frame as an indexed PNG whose palette is the colour ramp;
                 needs --frame N
  --gif FILE     the frames as a looping animated GIF with the colour ramp as
                 its palette, 4/100 s per frame
  --raw FILE     the frames' palette indices, 64000 bytes per frame (row by row,
                 320 bytes a row, top row first), frames one after the other
  --stats        one line per frame on standard output:
                   frame  traceSample-calls  uniform-blocks  hash
                 where uniform blocks (of 2888) are the interpolated ones and
                 hash is the FNV-1a 64-bit hash of the frame's 64000 bytes;
                 then a summary (min / median / max) and the rendering time

Frames:
  --frame N      frame N only (0..199)
  --frames A-B   frames A to B (0 <= A <= B <= 199); default 0-199

  Frames are always rendered from frame 0 on, into one frame buffer that
  starts black, just as the animation draws them; frames before A are rendered
  but not written.

Marking:
  --blocks       with --png or --gif: tints orange the 4 x 4 blocks that were
                 traced pixel by pixel (their corners disagreed), so that the
                 adaptive sampling can be seen; every other pixel keeps its
                 colour (the palette is rebuilt to make room for the tints)

  -h, --help     shows this text

FILE - is standard output. A FILE beginning with '-' must be written ./-name.

Exit status: 0 done, 1 the output could not be written, 2 bad arguments.
)";
