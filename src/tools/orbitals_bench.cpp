// SPDX-License-Identifier: MIT
// orbitals-bench: renders the whole animation headless, several times, with the
// straightforward renderer and the fast one, and reports the median time for
// the 200 frames, frames per second, traceSample calls per frame and the time
// per call, and how much faster the fast renderer is, all measured in one run.
// With --threads N it also renders whole frames on N threads at once, each with
// its own scene, grid and frame buffer. Every frame of every run is hashed and
// must equal the straightforward renderer's; otherwise the tool fails.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "machine/steady_clock.h"
#include "renderer/frame_renderer.h"
#include "renderer/lane_kernels.h"
#include "tools/lib/frame_hash.h"
#include "tools/lib/median.h"
#include "tools/lib/render_threads.h"

namespace orbitals {

namespace {

using FrameHashes = std::vector<std::uint64_t>;

// The straightforward renderer (no kernel) or the fast one on a kernel's lanes.
struct NamedRenderer {
  std::string name;
  const LaneKernel* kernel = nullptr;
};

struct Options {
  int runs = 5;
  int threads = 1;
};

#if defined(__clang__)
constexpr const char* kCompiler = "clang " __clang_version__;
#elif defined(__GNUC__)
constexpr const char* kCompiler = "GCC " __VERSION__;
#else
constexpr const char* kCompiler = "an unknown compiler";
#endif

constexpr char kHelpText[] =
    R"(Usage: orbitals-bench [--runs N] [--threads N]

Renders the whole animation (200 frames) headless, several times in turns,
with the straightforward renderer and with the fast one on every instruction
set this machine has, and prints for each the median time for the 200 frames,
frames per second, traceSample calls per frame, nanoseconds per call and the
speed-up over the straightforward renderer (the median of each turn's own
ratio). Every frame of every renderer is checked against the straightforward
one through its FNV-1a 64-bit hash.

  --runs N       runs of each renderer, taking turns (1..1000, default 5)
  --threads N    also renders whole frames on N threads at once and compares
                 that with one thread (1..64, default 1: not done)
  -h, --help     shows this text
      --version  shows the version

Exit status: 0 all frames equal, 1 a frame differs or the output could not be
written, 2 bad arguments.
)";

constexpr cli::Option kOptions[] = {
    {"runs", 0, "a number of runs N"},
    {"threads", 0, "a number of threads N"},
};

// One thread's own scene, grid, frame buffer and fast renderers, one per kernel.
struct Workspace {
  Scene scene = buildScene();
  CoarseGrid grid{};
  FrameBuffer frameBuffer;
  std::vector<FastRenderer> fast;

  Workspace() {
    for (const LaneKernel* kernel : laneKernels()) fast.emplace_back(*kernel);
  }
  void render(const NamedRenderer& renderer) {
    if (renderer.kernel == nullptr) {
      renderFrameStraightforward(scene, grid, frameBuffer);
      return;
    }
    for (FastRenderer& candidate : fast)
      if (&candidate.kernel() == renderer.kernel) candidate.render(scene, grid, frameBuffer);
  }
};

struct RendererResult {
  std::vector<double> seconds;  // one entry per run
  FrameHashes hashes;           // of the last run
  long tracerCalls = 0;         // over the 200 frames
};

// One run: the 200 frames in sequence into one buffer, as the demo draws
// them; the hashing and counting happen outside the timed drawing.
void renderSequentially(const NamedRenderer& renderer, Workspace& workspace, RendererResult& result) {
  result.hashes.assign(kFrameCount, 0);
  result.tracerCalls = 0;
  SteadyClock::duration rendering{};
  for (int frame = 0; frame < kFrameCount; ++frame) {
    setFrame(workspace.scene, static_cast<std::int16_t>(frame));
    const SteadyClock::time_point start = SteadyClock::now();
    workspace.render(renderer);
    rendering += SteadyClock::now() - start;
    result.hashes[frame] = frameHash(workspace.frameBuffer);
    result.tracerCalls += tracerCallsForFrame(countUniformBlocks(workspace.grid));
  }
  result.seconds.push_back(std::chrono::duration<double>(rendering).count());
}

// The workspaces of `threads` threads and room for the 200 frames they draw.
struct ParallelRun {
  explicit ParallelRun(int threadCount) : threads(threadCount) {
    for (int t = 0; t < threads; ++t) workspaces.push_back(std::make_unique<Workspace>());
  }
  int threads;
  std::vector<std::unique_ptr<Workspace>> workspaces;
  std::vector<FramePixels> frames = std::vector<FramePixels>(kFrameCount);
};

// One run: the 200 frames shared out among the threads, whole frames each.
// The time is wall-clock from the start to the last frame done; each frame is
// copied out of its thread's buffer in that time and hashed afterwards.
void renderInParallel(const NamedRenderer& renderer, ParallelRun& parallel, RendererResult& result) {
  std::atomic<int> nextFrame{0};
  const SteadyClock::time_point start = SteadyClock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < parallel.threads; ++t) {
    pool.emplace_back([&, t] {
      Workspace& workspace = *parallel.workspaces[t];
      for (int frame = nextFrame++; frame < kFrameCount; frame = nextFrame++) {
        setFrame(workspace.scene, static_cast<std::int16_t>(frame));
        workspace.render(renderer);
        workspace.frameBuffer.copyTo(parallel.frames[frame]);
      }
    });
  }
  for (auto& thread : pool) thread.join();
  result.seconds.push_back(std::chrono::duration<double>(SteadyClock::now() - start).count());
  result.hashes.clear();
  for (const FramePixels& frame : parallel.frames) result.hashes.push_back(fnv1a64(frame));
}

// The speed-up is the median of the turns' own ratios: the renderers of a turn
// run one right after the other, so a change in the machine's speed between
// turns, which moves the medians of the times, leaves it alone.
double medianSpeedUp(const RendererResult& result, const RendererResult& reference) {
  std::vector<double> ratios;
  for (std::size_t run = 0; run < result.seconds.size(); ++run)
    ratios.push_back(reference.seconds[run] / result.seconds[run]);
  return median(ratios);
}

void printRow(const std::string& name, const RendererResult& result, const RendererResult& reference) {
  const double seconds = median(result.seconds);
  const double callsPerFrame = static_cast<double>(result.tracerCalls) / kFrameCount;
  std::printf("%-28s %10.1f %9.1f %12.1f %9.2f %8.2fx\n", name.c_str(), seconds * 1e3, kFrameCount / seconds,
              callsPerFrame, seconds * 1e9 / static_cast<double>(result.tracerCalls), medianSpeedUp(result, reference));
}

bool sameFrames(const std::string& name, const FrameHashes& hashes, const FrameHashes& reference) {
  for (int frame = 0; frame < kFrameCount; ++frame) {
    if (hashes[frame] != reference[frame]) {
      std::printf("MISMATCH: %s differs from the straightforward renderer in frame %d\n", name.c_str(), frame);
      return false;
    }
  }
  return true;
}

}  // namespace

}  // namespace orbitals

int main(int argc, char** argv) {
  using namespace orbitals;
  Options options;
  auto onOption = [&options](const cli::Option& option, std::string_view value) {
    if (option.name == "runs")
      options.runs = static_cast<int>(cli::parseWholeNumber(value, 1, 1000, "number of runs"));
    else
      options.threads = static_cast<int>(cli::parseWholeNumber(value, 1, kMostRenderThreads, "number of threads"));
  };
  if (const std::optional<int> status =
          cli::handleCommandLine({"orbitals-bench", kHelpText}, argc, argv, kOptions, onOption, cli::refuseOperand))
    return *status;

  // The straightforward renderer, then the fast one on every instruction set
  // this machine has; the demo uses the last of them.
  std::vector<NamedRenderer> renderers{{"straightforward, long double"}};
  for (const LaneKernel* kernel : laneKernels())
    if (kernel->runsHere()) renderers.push_back({"fast, " + std::string(kernel->title) + " lanes", kernel});

  // The runs take turns, so that a change in the machine's load falls on
  // every renderer alike.
  Workspace workspace;
  std::vector<RendererResult> results(renderers.size());
  for (int run = 0; run < options.runs; ++run)
    for (std::size_t r = 0; r < renderers.size(); ++r) renderSequentially(renderers[r], workspace, results[r]);

  const RendererResult& reference = results[0];
  const std::string runs =
      options.runs == 1 ? "one run" : "median of " + std::to_string(options.runs) + " runs taking turns";
  std::printf(
      "%d frames, %s (one thread; other load on the machine shows in the times;\n"
      "the speed-up is the median of each turn's own ratio)\n",
      kFrameCount, runs.c_str());
  // Both sides come from the same compiler, whose code for them differs from another's.
  std::printf("built by %s\n", kCompiler);
  std::printf("%-28s %10s %9s %12s %9s %9s\n", "renderer", "ms/200fr", "frames/s", "calls/frame", "ns/call",
              "speed-up");
  bool equal = true;
  for (std::size_t r = 0; r < renderers.size(); ++r) {
    printRow(renderers[r].name, results[r], reference);
    equal = sameFrames(renderers[r].name, results[r].hashes, reference.hashes) && equal;
  }
  const NamedRenderer& fastest = renderers.back();

  if (options.threads > 1) {
    ParallelRun oneThread(1);
    ParallelRun manyThreads(options.threads);
    RendererResult single, parallel;
    for (int run = 0; run < options.runs; ++run) {
      renderInParallel(fastest, oneThread, single);
      renderInParallel(fastest, manyThreads, parallel);
    }
    const double singleSeconds = median(single.seconds);
    const double seconds = median(parallel.seconds);
    std::printf("whole frames in parallel (%s), %u hardware threads here:\n", fastest.name.c_str(),
                std::thread::hardware_concurrency());
    std::printf("  1 thread:   %8.1f ms for %d frames, %8.1f frames/s\n", singleSeconds * 1e3, kFrameCount,
                kFrameCount / singleSeconds);
    std::printf("  %d threads: %8.1f ms for %d frames, %8.1f frames/s, speed-up %.2fx\n", options.threads,
                seconds * 1e3, kFrameCount, kFrameCount / seconds, singleSeconds / seconds);
    equal = sameFrames("the one-thread run", single.hashes, reference.hashes) && equal;
    equal = sameFrames("the threaded run", parallel.hashes, reference.hashes) && equal;
  }

  if (equal) std::printf("all %d frames byte-equal to the straightforward renderer (FNV-1a per frame)\n", kFrameCount);
  return cli::finishStandardOutput("orbitals-bench", equal ? cli::kExitSuccess : cli::kExitFailure);
}
