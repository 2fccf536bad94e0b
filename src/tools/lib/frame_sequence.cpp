// SPDX-License-Identifier: MIT
#include "tools/lib/frame_sequence.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "renderer/lane_kernels.h"
#include "tools/lib/frame_hash.h"

namespace {

using Clock = std::chrono::steady_clock;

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
  Clock::duration rendering{};
  for (int k = 0; k < batch.count; ++k) {
    setFrame(scene, static_cast<std::int16_t>(batch.first + k));
    RenderedSlot& slot = batch.frames[k];
    const Clock::time_point start = Clock::now();
    slot.uniformBlocks = render.render(scratch, scene, slot.grid, slot.pixels);
    rendering += Clock::now() - start;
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

// Worker threads render batches into a ring of slots while the calling thread
// hands them over in order; a slot is refilled once its batch is handed over.
class ParallelFrames {
 public:
  ParallelFrames(const ChosenRenderer& render, int firstFrame, int lastFrame, int threads)
      : render_(render), firstFrame_(firstFrame), lastFrame_(lastFrame),
        batchCount_((lastFrame - firstFrame + kFramesPerBatch) / kFramesPerBatch), ring_(2 * threads) {
    for (std::size_t k = 0; k < ring_.size(); ++k) ring_[k].nextBatch = static_cast<int>(k);
    for (int t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
  }
  ~ParallelFrames() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void handOverAll(const std::function<void(const RenderedFrame&)>& onFrame) {
    for (int b = 0; b < batchCount_; ++b) {
      Slot& slot = ring_[b % ring_.size()];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.ready; });
      }
      handOver(*slot.batch, onFrame);
      {
        std::lock_guard lock(mutex_);
        slot.ready = false;
        slot.nextBatch += static_cast<int>(ring_.size());
      }
      changed_.notify_all();
    }
    const Clock::time_point end = [&] {
      std::lock_guard lock(mutex_);
      return lastRenderEnd_;
    }();
    seconds_ = std::chrono::duration<double>(end - start_).count();
  }
  double seconds() const { return seconds_; }

 private:
  struct Slot {
    std::unique_ptr<FrameBatch> batch;
    int nextBatch = 0;  // the batch this slot takes next
    bool ready = false;
  };

  void work() {
    FrameScratch scratch;
    for (;;) {
      std::unique_lock lock(mutex_);
      const int b = taken_++;
      if (b >= batchCount_) return;
      Slot& slot = ring_[b % ring_.size()];
      changed_.wait(lock, [&] { return stopping_ || (slot.nextBatch == b && !slot.ready); });
      if (stopping_) return;
      lock.unlock();
      // Each slot's pictures are cleared (the border stays 0) by the worker that first fills it.
      if (!slot.batch) slot.batch = std::make_unique<FrameBatch>();
      FrameBatch& batch = *slot.batch;
      batch.first = firstFrame_ + b * kFramesPerBatch;
      batch.count = std::min(kFramesPerBatch, lastFrame_ - batch.first + 1);
      renderBatch(render_, scratch, batch);
      lock.lock();
      slot.ready = true;
      lastRenderEnd_ = std::max(lastRenderEnd_, Clock::now());
      lock.unlock();
      changed_.notify_all();
    }
  }

  const ChosenRenderer& render_;
  const int firstFrame_;
  const int lastFrame_;
  const int batchCount_;
  const Clock::time_point start_ = Clock::now();
  std::vector<Slot> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int taken_ = 0;
  bool stopping_ = false;
  Clock::time_point lastRenderEnd_ = start_;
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
