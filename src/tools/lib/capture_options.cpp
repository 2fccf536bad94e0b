// SPDX-License-Identifier: MIT
#include "tools/lib/capture_options.h"

#include "tools/lib/render_threads.h"

namespace orbitals {

namespace {

using cli::UsageError;

// Turns the capture program's arguments into a CaptureOptions, or throws UsageError with a message
// that names the problem. The option table and a callback go to the shared cli parser; the
// callback checks each value and stores it, while the local variables around it remember what was
// already given. Rules that involve more than one option wait until the parser has returned, since
// options may come in any order. The help text at the end is written by hand, so a change to the
// table or to a limit has to be repeated there.
constexpr std::string_view kFileValue = "a FILE (or - for standard output)";

// An entry added here also needs its own branch in onOption, whose last branch treats whatever is
// left as an output choice.
constexpr cli::Option kOptions[] = {
    {"png", 0, kFileValue},
    {"gif", 0, kFileValue},
    {"raw", 0, kFileValue},
    {"stats", 0, {}},
    {"frame", 0, "a frame number N"},
    {"frames", 0, "a range A-B"},
    {"blocks", 0, {}},
    {"threads", 0, "a number of threads N"},
};

// Frame numbers run from 0 to kFrameCount - 1, so 199 is the highest accepted.
int parseFrameNumber(std::string_view text) {
  return static_cast<int>(cli::parseWholeNumber(text, 0, kFrameCount - 1, "frame number"));
}

// Expects an output option's name: anything but the first three becomes kStats, so other options
// must be sorted out before the call.
CaptureMode modeOf(std::string_view name) {
  if (name == "png") return CaptureMode::kPng;
  if (name == "gif") return CaptureMode::kGif;
  if (name == "raw") return CaptureMode::kRaw;
  return CaptureMode::kStats;
}

}  // namespace

cli::Request parseCaptureArguments(std::span<const std::string_view> arguments, CaptureOptions& options) {
  // Starts from the defaults whatever the caller passed in. Values are stored as they are parsed,
  // so after a throw the options may be half filled.
  options = CaptureOptions{};
  std::string output;  // "--png" and the like, once given
  std::string frames;  // "--frame" or "--frames", once given
  // A flag is needed because the default of 1 is also a value the user may give.
  bool threadsGiven = false;

  auto onOption = [&](const cli::Option& option, std::string_view value) {
    const std::string name = "--" + std::string(option.name);
    if (option.name == "blocks") {
      if (options.markBlocks) throw UsageError("--blocks is given twice");
      options.markBlocks = true;
    } else if (option.name == "threads") {
      if (threadsGiven) throw UsageError("--threads is given twice");
      threadsGiven = true;
      options.threads = static_cast<int>(cli::parseWholeNumber(value, 1, kMostRenderThreads, "number of threads"));
    } else if (option.name == "frame" || option.name == "frames") {
      // One variable covers both spellings, so --frame 3 followed by --frames 0-9 is refused just
      // as a repeated --frame is, and the message names both.
      if (!frames.empty()) throw UsageError("the frames are given twice (" + frames + " and " + name + ")");
      frames = name;
      if (value.empty()) throw UsageError(name + " needs " + std::string(option.valueName));
      if (option.name == "frame") {
        // A single frame is a range whose ends are equal; the dash handling below is for --frames
        // only.
        options.firstFrame = options.lastFrame = parseFrameNumber(value);
        return;
      }
      // Splits at the first dash: 10-20 has it at index 2, giving 10 and 20. A missing first
      // number (-20) or last number (10-) is refused before either part is parsed.
      const std::size_t dash = value.find('-');
      if (dash == std::string_view::npos || dash == 0 || dash + 1 == value.size())
        throw UsageError("bad range '" + std::string(value) + "': give it as A-B, e.g. 0-199");
      options.firstFrame = parseFrameNumber(value.substr(0, dash));
      options.lastFrame = parseFrameNumber(value.substr(dash + 1));
      // Equal ends pass, so 7-7 means frame 7 alone.
      if (options.firstFrame > options.lastFrame)
        throw UsageError("bad range '" + std::string(value) + "': the first frame comes after the last");
    } else {
      // Also catches the same output given twice, since any earlier output option has filled the
      // variable.
      if (!output.empty()) throw UsageError("one output at a time: both " + output + " and " + name + " are given");
      output = name;
      options.mode = modeOf(option.name);
      // Leaves outputPath empty; runCapture picks standard output for this mode itself.
      if (option.name == "stats") return;
      // A value that looks like an option is taken as a forgotten FILE, not as a name.
      if (value.empty() || (value.size() > 1 && value[0] == '-'))
        throw UsageError(name + " needs " + std::string(option.valueName) +
                         "; write a FILE beginning with '-' as ./-name");
      // A lone - gets this far because the check above refuses a leading dash only in longer
      // values.
      options.outputPath = value;
    }
  };

  const cli::Request request = cli::parseArguments(arguments, kOptions, onOption, cli::refuseOperand);
  // Any other request returns before the completeness checks, so it needs no output option and the
  // options may be incomplete.
  if (request != cli::Request::kRun) return request;
  // Tests the remembered name rather than the mode, because the mode defaults to kStats and can't
  // tell --stats from no output at all.
  if (output.empty()) throw UsageError("nothing to do: choose --png, --gif, --raw or --stats");
  // The default range is 0 to 199, so --png without a frame option is refused here too, while
  // --frames 30-30 is accepted.
  if (options.mode == CaptureMode::kPng && options.firstFrame != options.lastFrame)
    throw UsageError("--png writes one frame: give it with --frame N");
  if (options.markBlocks && options.mode != CaptureMode::kPng && options.mode != CaptureMode::kGif)
    throw UsageError("--blocks marks pictures: use it with --png or --gif");
  return request;
}

const char kCaptureHelpText[] =
    R"(Usage: orbitals-capture --png FILE --frame N [--blocks]
       orbitals-capture --gif FILE [--frame N | --frames A-B] [--blocks]
       orbitals-capture --raw FILE [--frame N | --frames A-B]
       orbitals-capture --stats [--frame N | --frames A-B]
Options may come in any order; a value may also be joined on, as --frame=30.

Renders frames of the Orbitals animation (frames 0 to 199, 320 x 200 pixels,
256 palette colours) without a display.

Outputs (exactly one):
  --png FILE     one frame as an indexed PNG whose palette is the colour ramp,
                 marked for showing on a 4:3 screen (pixels 5:6, pHYs)
  --gif FILE     the frames as a looping animated GIF, 4/100 s per frame, each
                 colour of the ramp once in its palette, pixels 5:6 in its
                 aspect byte; after the first frame each one stores only the
                 rectangle that changed, with its unchanged pixels transparent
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

Speed:
  --threads N    renders whole frames on N threads at once (1..64, default 1);
                 the output is the same

  -h, --help     shows this text
      --version  shows the version

FILE - is standard output, which must not be a terminal for PNG, GIF and raw
output. A FILE beginning with '-' must be written ./-name. A FILE is written
under a temporary name in its folder and renamed when complete, so a failed
capture leaves no partial file and keeps the file it would have replaced.

Exit status: 0 done, 1 the output could not be written, 2 bad arguments.
)";

}  // namespace orbitals
