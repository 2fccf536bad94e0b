// SPDX-License-Identifier: MIT
#include "tools/lib/frame_sequence.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "machine/steady_clock.h"
#include "renderer/lane_kernels.h"
#include "renderer/large_buffer.h"
#include "tools/lib/frame_hash.h"

namespace orbitals {

namespace {

// Frames are rendered and hashed in runs of this many: their hash chains then
// run side by side. (fnv1a64Together runs up to 32 at once, but 32 frames
// outgrow the processor's nearer caches.)
constexpr int kFramesPerBatch = 16;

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
// The calling thread is one of the threads asked for: while the frame it hands
// over next is not ready it renders one itself, so that no more threads run
// than there are processors for. The threads meet through atomics alone and
// sleep on them (futex waits) only when what they need is not there yet: a lock
// taken at every frame by every worker would make them queue for it.
class ParallelFrames {
 public:
  ParallelFrames(const ChosenRenderer& render, int firstFrame, int lastFrame, int threads)
      : render_(render),
        firstFrame_(firstFrame),
        lastFrame_(lastFrame),
        ringSize_(kFramesPerBatch + 4 * threads),
        ring_(makeArrayInLargeBuffer<Slot>(static_cast<std::size_t>(ringSize_))),
        renderEnds_(static_cast<std::size_t>(threads), start_),  // the last one the calling thread's
        nextFrame_(firstFrame),
        handedOver_(firstFrame - 1) {
    workers_.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t + 1 < threads; ++t)
      workers_.emplace_back([this, t] { work(renderEnds_[static_cast<std::size_t>(t)]); });
  }
  ~ParallelFrames() {
    // Workers still waiting for a slot (a hand-over cut short by an exception) see the end.
    handedOver_.store(kStopping);
    handedOver_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void handOverAll(const std::function<void(const RenderedFrame&)>& onFrame) {
    std::array<const FramePixels*, kFramesPerBatch> pictures;
    std::array<std::uint64_t, kFramesPerBatch> hashes;
    for (int first = firstFrame_; first <= lastFrame_; first += kFramesPerBatch) {
      const int count = std::min(kFramesPerBatch, lastFrame_ - first + 1);
      for (int k = 0; k < count; ++k) {
        Slot& slot = slotOf(first + k);
        for (int held = slot.readyFrame.load(); held != first + k; held = slot.readyFrame.load()) {
          if (!renderOneHere(first - 1)) slot.readyFrame.wait(held);
        }
        pictures[k] = &slot.pixels;
      }
      fnv1a64Together(std::span(pictures.data(), count), hashes);
      for (int k = 0; k < count; ++k) {
        const Slot& slot = slotOf(first + k);
        onFrame(RenderedFrame{first + k, slot.pixels, slot.grid, slot.uniformBlocks, hashes[k]});
        handedOver_.store(first + k);
        handedOver_.notify_all();
      }
    }
    // Every frame is rendered: each worker's last end was stored before its frame was ready.
    seconds_ =
        std::chrono::duration<double>(*std::max_element(renderEnds_.begin(), renderEnds_.end()) - start_).count();
  }
  double seconds() const { return seconds_; }

 private:
  static constexpr int kStopping = std::numeric_limits<int>::max();

  struct Slot {
    FramePixels pixels;  // its border cleared by the worker that first fills it
    CoarseGrid grid;
    bool cleared = false;
    int uniformBlocks = 0;
    std::atomic<int> readyFrame = -1;  // the frame it holds, once rendered
  };

  Slot& slotOf(int frame) { return ring_[static_cast<std::size_t>((frame - firstFrame_) % ringSize_)]; }

  void work(SteadyClock::time_point& renderEnd) {
    FrameScratch scratch;
    Scene scene = buildScene();
    for (;;) {
      const int frame = nextFrame_++;
      if (frame > lastFrame_) return;
      int handed = handedOver_.load();
      for (; handed < frame - ringSize_; handed = handedOver_.load()) handedOver_.wait(handed);
      if (handed == kStopping) return;
      renderInto(frame, scratch, scene, renderEnd);
    }
  }

  // On the calling thread, which has handed over frames up to `handed`: takes the
  // next frame when its slot is free already (it must not wait for its own hand-over).
  bool renderOneHere(int handed) {
    int frame = nextFrame_.load();
    do {
      if (frame > lastFrame_ || frame - ringSize_ > handed) return false;
    } while (!nextFrame_.compare_exchange_weak(frame, frame + 1));
    renderInto(frame, ownScratch_, ownScene_, renderEnds_.back());
    return true;
  }

  void renderInto(int frame, FrameScratch& scratch, Scene& scene, SteadyClock::time_point& renderEnd) {
    Slot& slot = slotOf(frame);
    if (!slot.cleared) {
      slot.pixels.fill(0);
      slot.cleared = true;
    }
    setFrame(scene, static_cast<std::int16_t>(frame));
    slot.uniformBlocks = render_.render(scratch, scene, slot.grid, slot.pixels);
    renderEnd = SteadyClock::now();
    slot.readyFrame.store(frame);
    slot.readyFrame.notify_one();
  }

  const ChosenRenderer& render_;
  const int firstFrame_;
  const int lastFrame_;
  const int ringSize_;
  const SteadyClock::time_point start_ = SteadyClock::now();
  std::unique_ptr<Slot[], LargeArrayRelease> ring_;
  std::vector<SteadyClock::time_point> renderEnds_;  // each worker's last, its own to write
  std::atomic<int> nextFrame_;
  std::atomic<int> handedOver_;  // the last frame handed over, or kStopping
  FrameScratch ownScratch_;      // the calling thread's
  Scene ownScene_ = buildScene();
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
  const auto batch = makeInLargeBuffer<FrameBatch>();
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
