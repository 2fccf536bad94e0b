// SPDX-License-Identifier: MIT
#include "tools/lib/frame_sequence.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "machine/steady_clock.h"
#include "renderer/lane_kernels.h"
#include "tools/lib/frame_hash.h"

namespace orbitals {

namespace {

// Frames are rendered and hashed in runs of this many: their hash chains then
// run side by side.
constexpr int kFramesPerBatch = 8;

struct RenderedSlot {
  FramePixels pixels{};
  CoarseGrid grid{};
  int uniformBlocks = 0;
};

// Consecutive frames first.. first + count - 1.
struct FrameBatch {
  int first = 0;
  int count = 0;
  std::array<RenderedSlot, kFramesPerBatch> frames;
  std::array<std::uint64_t, kFramesPerBatch> hashes{};
};

// Renders and hashes the batch's frames; returns the time the rendering took.
double renderBatch(const ChosenRenderer& render, FrameScratch& scratch, FrameBatch& batch) {
  Scene scene = buildScene();
  std::array<const FramePixels*, kFramesPerBatch> pictures;
  SteadyClock::duration rendering{};
  for (int k = 0; k < batch.count; ++k) {
    setFrame(scene, static_cast<std::int16_t>(batch.first + k));
    RenderedSlot& slot = batch.frames[k];
    const SteadyClock::time_point start = SteadyClock::now();
    slot.uniformBlocks = render.render(scratch, scene, slot.grid, slot.pixels);
    rendering += SteadyClock::now() - start;
    pictures[k] = &slot.pixels;
  }
  fnv1a64Together(std::span(pictures.data(), batch.count), batch.hashes);
  return std::chrono::duration<double>(rendering).count();
}

void handOver(const FrameBatch& batch, const std::function<void(const RenderedFrame&)>& onFrame) {
  for (int k = 0; k < batch.count; ++k) {
    const RenderedSlot& slot = batch.frames[k];
    onFrame(RenderedFrame{batch.first + k, slot.pixels, slot.grid, slot.uniformBlocks, batch.hashes[k]});
  }
}

// Worker threads, started once, take frames one at a time from a shared
// counter and render each into a ring of slots, while the calling thread
// hashes them kFramesPerBatch at a time, their chains side by side, and hands
// them over in order; a slot takes a new frame once its frame is handed over.
class ParallelFrames {
 public:
  ParallelFrames(const ChosenRenderer& render, int firstFrame, int lastFrame, int threads)
      : render_(render),
        firstFrame_(firstFrame),
        lastFrame_(lastFrame),
        ringSize_(kFramesPerBatch + 2 * threads),
        ring_(new Slot[static_cast<std::size_t>(ringSize_)]),
        nextFrame_(firstFrame),
        handedOver_(firstFrame - 1) {
    workers_.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }
  ~ParallelFrames() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    slotFreed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void handOverAll(const std::function<void(const RenderedFrame&)>& onFrame) {
    std::array<const FramePixels*, kFramesPerBatch> pictures;
    std::array<std::uint64_t, kFramesPerBatch> hashes;
    for (int first = firstFrame_; first <= lastFrame_; first += kFramesPerBatch) {
      const int count = std::min(kFramesPerBatch, lastFrame_ - first + 1);
      for (int k = 0; k < count; ++k) {
        Slot& slot = slotOf(first + k);
        std::unique_lock lock(mutex_);
        frameReady_.wait(lock, [&] { return slot.readyFrame == first + k; });
        pictures[k] = &slot.pixels;
      }
      fnv1a64Together(std::span(pictures.data(), count), hashes);
      for (int k = 0; k < count; ++k) {
        const Slot& slot = slotOf(first + k);
        onFrame(RenderedFrame{first + k, slot.pixels, slot.grid, slot.uniformBlocks, hashes[k]});
        {
          std::lock_guard lock(mutex_);
          handedOver_ = first + k;
        }
        slotFreed_.notify_all();
      }
    }
    const SteadyClock::time_point end = [&] {
      std::lock_guard lock(mutex_);
      return lastRenderEnd_;
    }();
    seconds_ = std::chrono::duration<double>(end - start_).count();
  }
  double seconds() const { return seconds_; }

 private:
  struct Slot {
    FramePixels pixels;  // its border cleared by the worker that first fills it
    CoarseGrid grid;
    bool cleared = false;
    int uniformBlocks = 0;
    int readyFrame = -1;  // the frame it holds, once rendered
  };

  Slot& slotOf(int frame) { return ring_[static_cast<std::size_t>((frame - firstFrame_) % ringSize_)]; }

  void work() {
    FrameScratch scratch;
    Scene scene = buildScene();
    for (;;) {
      const int frame = nextFrame_++;
      if (frame > lastFrame_) return;
      Slot& slot = slotOf(frame);
      {
        std::unique_lock lock(mutex_);
        slotFreed_.wait(lock, [&] { return stopping_ || handedOver_ >= frame - ringSize_; });
        if (stopping_) return;
      }
      if (!slot.cleared) {
        slot.pixels.fill(0);
        slot.cleared = true;
      }
      setFrame(scene, static_cast<std::int16_t>(frame));
      slot.uniformBlocks = render_.render(scratch, scene, slot.grid, slot.pixels);
      {
        std::lock_guard lock(mutex_);
        slot.readyFrame = frame;
        lastRenderEnd_ = std::max(lastRenderEnd_, SteadyClock::now());
      }
      frameReady_.notify_one();
    }
  }

  const ChosenRenderer& render_;
  const int firstFrame_;
  const int lastFrame_;
  const int ringSize_;
  const SteadyClock::time_point start_ = SteadyClock::now();
  std::unique_ptr<Slot[]> ring_;
  std::atomic<int> nextFrame_;
  std::mutex mutex_;
  std::condition_variable frameReady_;
  std::condition_variable slotFreed_;
  int handedOver_;  // the last frame handed over
  bool stopping_ = false;
  SteadyClock::time_point lastRenderEnd_ = start_;
  double seconds_ = 0;
  std::vector<std::thread> workers_;  // last: they start once everything else is in place
};

}  // namespace

ChosenRenderer::ChosenRenderer(std::string_view name) {
  if (name == "straightforward") return;
  const LaneKernel* kernel = name.empty() ? &widestLaneKernel() : laneKernelNamed(name);
  if (kernel == nullptr) {
    // The renderers this build has: "straightforward, sse2, avx2 or avx512" on x86-64.
    std::string known = "straightforward";
    const auto kernels = laneKernels();
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      known += (k + 1 < kernels.size() ? ", " : " or ") + std::string(kernels[k]->name);
    }
    throw std::invalid_argument("unknown renderer '" + std::string(name) + "' (" + known + ")");
  }
  if (!kernel->runsHere())
    throw std::invalid_argument("this processor lacks the instructions of renderer '" + std::string(name) + "'");
  fast_.emplace(*kernel);
}

ChosenRenderer ChosenRenderer::fromEnvironment() {
  const char* name = std::getenv("ORBITALS_RENDERER");
  return ChosenRenderer(name ? name : "");
}

void ChosenRenderer::prepare(const Scene& scene) {
  if (fast_) fast_->prepare(scene);
}

int ChosenRenderer::render(FrameScratch& scratch, const Scene& scene, CoarseGrid& grid, FramePixels& pixels) const {
  if (fast_) return fast_->renderWith(scratch, scene, grid, pixels);
  return renderFrameStraightforward(scene, grid, pixels);
}

double renderFrameSequence(int firstFrame, int lastFrame, const std::function<void(const RenderedFrame&)>& onFrame,
                           int threads) {
  ChosenRenderer render = ChosenRenderer::fromEnvironment();
  render.prepare(buildScene());
  if (threads > 1) {
    ParallelFrames parallel(render, firstFrame, lastFrame, threads);
    parallel.handOverAll(onFrame);
    return parallel.seconds();
  }
  auto batch = std::make_unique<FrameBatch>();
  FrameScratch scratch;
  double seconds = 0;
  for (batch->first = firstFrame; batch->first <= lastFrame; batch->first += kFramesPerBatch) {
    batch->count = std::min(kFramesPerBatch, lastFrame - batch->first + 1);
    seconds += renderBatch(render, scratch, *batch);
    handOver(*batch, onFrame);
  }
  return seconds;
}

}  // namespace orbitals
