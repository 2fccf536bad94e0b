// SPDX-License-Identifier: MIT
#include "tools/lib/capture_run.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/lib/frame_hash.h"
#include "tools/lib/frame_sequence.h"
#include "tools/lib/gif_writer.h"
#include "tools/lib/indexed_image.h"
#include "tools/lib/median.h"
#include "tools/lib/output_file.h"
#include "tools/lib/png_writer.h"

namespace orbitals {

namespace {

// A PNG keeps the frame's own indices; a GIF gives each colour one index.
IndexedImage pictureOf(const CaptureOptions& options, const RenderedFrame& rendered) {
  // Marking comes first because it replaces the image for PNG and GIF alike.
  if (options.markBlocks) return markedFrameImage(rendered.pixels, rendered.grid);
  return options.mode == CaptureMode::kGif ? distinctColourImage(rendered.pixels) : frameImage(rendered.pixels);
}

// Cuts the result at 255 characters, so a longer line would lose its end, including the newline.
std::string formatted(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// The per-frame lines, the summary and the rendering time.
void writeStats(const CaptureOptions& options, OutputFile& output) {
  std::vector<int> calls;
  std::vector<int> uniform;
  // With one thread this is the summed time of the render calls; with more it is the elapsed time
  // from the start until the last render ended.
  const double seconds = renderFrameSequence(
      options.firstFrame, options.lastFrame,
      [&](const RenderedFrame& rendered) {
        const int uniformBlocks = rendered.uniformBlocks;
        // The tracer calls are worked out from the number of uniform blocks, not counted during
        // rendering.
        calls.push_back(tracerCallsForFrame(uniformBlocks));
        uniform.push_back(uniformBlocks);
        output.write(
            formatted("%d %d %d %s\n", rendered.frame, calls.back(), uniformBlocks, hashText(rendered.hash).c_str()));
      },
      options.threads);
  // Turns a block count into a percentage: 722 of 2888 blocks give 25.
  auto share = [](double blocks) { return 100.0 * blocks / kBlockCount; };
  // Dereferencing the minimum and maximum needs at least one frame, which holds because
  // parseCaptureArguments refuses a range whose first frame comes after its last.
  output.write(
      formatted("summary: %zu frames; traceSample calls min %d median %g max %d; "
                "uniform blocks (of %d) min %.1f%% median %.1f%% max %.1f%%\n",
                calls.size(), *std::min_element(calls.begin(), calls.end()), median(calls),
                *std::max_element(calls.begin(), calls.end()), kBlockCount,
                share(*std::min_element(uniform.begin(), uniform.end())), share(median(uniform)),
                share(*std::max_element(uniform.begin(), uniform.end()))));
  // Both ends count, so 0 to 199 is 200 frames.
  const int rendered = options.lastFrame - options.firstFrame + 1;
  output.write(formatted("time: %.3f s rendering %d frames (%.2f ms per frame)\n", seconds, rendered,
                         1000.0 * seconds / rendered));
}

void writeFrames(const CaptureOptions& options, OutputFile& output) {
  // Created at the first frame, because the writer needs a palette and that comes with the first
  // picture.
  std::optional<GifWriter> gif;
  // The callback runs on this thread and in frame order whatever the number of threads, so it can
  // write straight to the output without a lock.
  renderFrameSequence(
      options.firstFrame, options.lastFrame,
      [&](const RenderedFrame& rendered) {
        switch (options.mode) {
          case CaptureMode::kPng: writePng(pictureOf(options, rendered), output); break;
          case CaptureMode::kGif: {
            const IndexedImage picture = pictureOf(options, rendered);
            if (!gif) gif.emplace(picture.palette, output);
            // Only the indices are passed on, so every picture of a run has to fit the palette of
            // the first.
            gif->addFrame(picture.pixels);
            break;
          }
          case CaptureMode::kRaw: output.write(rendered.pixels); break;
          case CaptureMode::kStats: break;
        }
      },
      options.threads);
  // Runs after the last frame has been added; for PNG and raw output no writer was ever created.
  if (gif) gif->finish();
}

}  // namespace

int runCapture(const CaptureOptions& options, std::FILE* errors) {
  // Checked before the output is opened or anything is rendered. Statistics are exempt because
  // they are plain text.
  if (options.mode != CaptureMode::kStats && options.outputPath == "-" && standardOutputIsTerminal()) {
    std::fprintf(errors, "orbitals-capture: standard output is a terminal; redirect it or give a FILE\n");
    return kExitWriteFailed;
  }
  OutputFile output(options.mode == CaptureMode::kStats ? "-" : options.outputPath);
  // An output that could not be opened skips the rendering, whose result would have nowhere to go.
  if (!output.failed()) {
    if (options.mode == CaptureMode::kStats)
      writeStats(options, output);
    else
      writeFrames(options, output);
  }
  // Called on both paths, and its result alone decides between the two exit statuses from here on.
  if (!output.close()) {
    std::fprintf(errors, "orbitals-capture: %s\n", output.errorMessage().c_str());
    return kExitWriteFailed;
  }
  return kExitDone;
}

}  // namespace orbitals
