// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "renderer/frame_renderer.h"
#include "renderer/lane_kernels.h"
#include "renderer/sample_tracer.h"

namespace orbitals {

namespace {

// The lane kernels this machine can run.
std::vector<const LaneKernel*> availableKernels() {
  std::vector<const LaneKernel*> kernels;
  for (const LaneKernel* kernel : laneKernels())
    if (kernel->runsHere()) kernels.push_back(kernel);
  return kernels;
}

struct Frame {
  FrameBuffer frameBuffer;
  CoarseGrid grid{};
};

// The first difference between two frames, or -1.
int firstDifference(const FrameBuffer& a, const FrameBuffer& b) {
  for (int i = 0; i < kFrameBufferSize; ++i)
    if (a.load(i) != b.load(i)) return i;
  return -1;
}

// Every sample the animation traces, through every lane kernel: each frame's
// coarse grid (colour and signature of all 3200 coarse samples) and all its
// bytes (which hold every re-traced sample) must equal the straightforward
// renderer's, frame after frame in one buffer as the demo draws them.
TEST(FastRenderer, EveryFrameAndCoarseSampleEqualsTheStraightforwardRenderer) {
  static Frame reference;
  const std::vector<const LaneKernel*> kernels = availableKernels();
  std::vector<Frame> fast(kernels.size());
  std::vector<FastRenderer> renderers;
  for (const LaneKernel* kernel : kernels) renderers.emplace_back(*kernel);
  Scene scene = buildScene();
  for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
    setFrame(scene, frame);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    for (std::size_t t = 0; t < kernels.size(); ++t) {
      renderers[t].render(scene, fast[t].grid, fast[t].frameBuffer);
      for (int cell = kFirstGridRow * kGridColumns; cell < kGridCells; ++cell) {
        ASSERT_EQ(fast[t].grid.colour[cell], reference.grid.colour[cell])
            << kernels[t]->title << ", frame " << frame << ", cell " << cell;
        ASSERT_EQ(fast[t].grid.signature[cell], reference.grid.signature[cell])
            << kernels[t]->title << ", frame " << frame << ", cell " << cell;
      }
      ASSERT_EQ(firstDifference(fast[t].frameBuffer, reference.frameBuffer), -1)
          << kernels[t]->title << ", frame " << frame;
    }
  }
}

TEST(FastRenderer, TheDefaultUsesTheWidestLanesAndDrawsTheReferenceFrames) {
  static Frame fast;
  static Frame reference;
  FastRenderer renderer;
  Scene scene = buildScene();
  for (std::int16_t frame : {0, 50, 199}) {
    setFrame(scene, frame);
    renderer.render(scene, fast.grid, fast.frameBuffer);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    EXPECT_EQ(firstDifference(fast.frameBuffer, reference.frameBuffer), -1) << "frame " << frame;
  }
  EXPECT_EQ(&renderer.kernel(), availableKernels().back()) << "the widest lanes this machine has";
  EXPECT_EQ(&widestLaneKernel(), availableKernels().back());
}

// The primary rays' set-up is kept from frame to frame; a scene with another
// eye distance or ground sphere (a light instead, moved, resized) must get its
// own from the same renderer, and the standard scene its own again after them.
TEST(FastRenderer, FollowsAChangeOfCameraOrGroundSphere) {
  static Frame fast;
  static Frame reference;
  FastRenderer renderer;
  const Scene standard = buildScene();
  Scene nearerEye = standard;
  nearerEye.eyeDistance = 150;
  Scene raisedGround = standard;
  raisedGround.objects[2].centre.y = 480;
  Scene smallerGround = standard;
  smallerGround.objects[2].negRadiusSq = -240000;
  Scene groundAsLight = standard;
  groundAsLight.objects[2].isLight = 1;
  const struct {
    const char* name;
    const Scene& scene;
  } scenes[] = {{"ground as a light", groundAsLight},
                {"standard", standard},
                {"nearer eye", nearerEye},
                {"raised ground", raisedGround},
                {"smaller ground", smallerGround},
                {"standard again", standard}};
  for (const auto& [name, scene] : scenes) {
    renderer.render(scene, fast.grid, fast.frameBuffer);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    EXPECT_EQ(firstDifference(fast.frameBuffer, reference.frameBuffer), -1) << name;
  }
}

// Batches of every length up to a few lane groups, from a table of samples
// that covers the tracer's cases: the screen centre, misses, shadowed and lit
// hits, both moving spheres, the floor and the picture's corners. Each is
// padded to its kernel's lanes with copies of its last ray, which trace to
// that ray's results; nothing is written past the padding.
TEST(LaneKernel, BatchesOfAnyLengthGiveTraceSamplesResults) {
  Scene scene = buildScene();
  setFrame(scene, 50);
  const std::vector<ScreenPosition> samples = {
      {0, 0},      {-80, -50}, {79.5f, 49.5f}, {-80, -40}, {10, 38},  {-15, -12}, {20, -30},  {0, 30},
      {-40, 45},   {60, 20},   {-70, 10},      {35.5f, 0}, {-3, -25}, {5.5f, -8}, {-25, 30},  {70, -45},
      {12, 12.5f}, {-60, -35}, {44, 33},       {-8, 20},   {2, -44},  {-33, 3},   {27.5f, 9}, {-50, 25}};
  std::vector<std::int16_t> expectedColour, expectedSignature;
  for (const ScreenPosition& sample : samples) {
    std::int16_t signature = 0;
    expectedColour.push_back(traceSample(scene, sample.px, sample.py, &signature));
    expectedSignature.push_back(signature);
  }
  constexpr std::int16_t kUntouched = -1;
  for (const LaneKernel* kernel : availableKernels()) {
    for (int count = 1; count <= static_cast<int>(samples.size()); ++count) {
      RayBatch rays(count);
      for (int k = 0; k < count; ++k) rays.append(samples[k].px, samples[k].py);
      rays.padToLanes(kernel->lanes);
      ASSERT_EQ(rays.paddedCount() % kernel->lanes, 0);
      ASSERT_LT(rays.paddedCount() - count, kernel->lanes);
      kernel->setUp(scene, rays);
      const int padded = rays.paddedCount();
      std::vector<std::int16_t> colour(padded + 1, kUntouched), signature(padded + 1, kUntouched);
      kernel->trace(scene, rays, colour.data(), signature.data());
      for (int k = 0; k < padded; ++k) {
        const int sample = k < count ? k : count - 1;
        EXPECT_EQ(colour[k], expectedColour[sample]) << kernel->title << ", count " << count << ", ray " << k;
        EXPECT_EQ(signature[k], expectedSignature[sample]) << kernel->title << ", count " << count << ", ray " << k;
      }
      EXPECT_EQ(colour[padded], kUntouched) << kernel->title << " wrote past the batch";
      EXPECT_EQ(signature[padded], kUntouched) << kernel->title << " wrote past the batch";

      std::vector<std::int16_t> colourOnly(padded);
      kernel->trace(scene, rays, colourOnly.data(), nullptr);
      for (int k = 0; k < count; ++k) EXPECT_EQ(colourOnly[k], expectedColour[k]) << kernel->title;
    }
  }
}

// Appending a range of another batch copies its rays with their set-ups, and
// a cleared batch starts again from nothing.
TEST(RayBatch, AppendsRangesWithTheirSetUpsAndClears) {
  const Scene scene = buildScene();
  RayBatch source(5);
  for (int k = 0; k < 5; ++k) source.append(static_cast<float>(10 * k), static_cast<float>(-k));
  source.padToLanes(kWidestGroup);
  kSse2LaneKernel.setUp(scene, source);
  RayBatch batch(8);
  batch.append(source, 3, 2);
  batch.append(source, 0, 1);
  ASSERT_EQ(batch.count(), 3);
  for (const auto& [at, from] : {std::pair{0, 3}, {1, 4}, {2, 0}}) {
    EXPECT_EQ(batch.px()[at], source.px()[from]);
    EXPECT_EQ(batch.py()[at], source.py()[from]);
    EXPECT_EQ(batch.scale()[at], source.scale()[from]);
    EXPECT_EQ(batch.groundRoot()[at], source.groundRoot()[from]);
  }
  batch.clear();
  EXPECT_EQ(batch.count(), 0);
  batch.padToLanes(4);
  EXPECT_EQ(batch.paddedCount(), 0);
}

// A group's vector loads never straddle two cache lines, in a scratch batch
// and in a table large enough for huge pages alike; every ray of the room can
// be written.
TEST(RayBatch, EveryQuantityStartsOnACacheLine) {
  for (const int rays : {1, 960, 2888 * 16}) {
    RayBatch batch(rays);
    for (int k = 0; k < rays; ++k) batch.append(static_cast<float>(k), 0);
    batch.padToLanes(kWidestGroup);
    for (const float* quantity : {batch.px(), batch.py(), batch.scale(), batch.groundRoot()})
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(quantity) % 64, 0u) << rays << " rays";
    EXPECT_EQ(batch.px()[rays - 1], static_cast<float>(rays - 1));
  }
}

// The demo's thread traps invalid operations, division by zero and overflow;
// no lane of any kernel may raise them, not even lanes whose ray has
// already left the scene. A trap kills the child process with SIGFPE.
void renderTheAnimationWithTrapsEnabled(const LaneKernel& kernel) {
  static Frame frame;
  FastRenderer renderer(kernel);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  Scene scene = buildScene();
  for (std::int16_t number = 0; number < kFrameCount; ++number) {
    setFrame(scene, number);
    renderer.render(scene, frame.grid, frame.frameBuffer);
  }
  std::exit(0);
}

TEST(FastRendererDeathTest, RendersAllFramesWithFloatingPointTrapsEnabled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const LaneKernel* kernel : availableKernels())
    EXPECT_EXIT(renderTheAnimationWithTrapsEnabled(*kernel), testing::ExitedWithCode(0), "") << kernel->title;
}

// The child's own SIGFPE handler tells the trap from any other death, also under
// the sanitizers, whose handlers would otherwise take the signal.
constexpr int kTrapped = 42;

TEST(FastRendererDeathTest, TheTrapsAreLive) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGFPE, [](int) { _exit(kTrapped); });
        feenableexcept(FE_DIVBYZERO);
        volatile double zero = 0;
        volatile double quotient = 1 / zero;
        (void)quotient;
        std::exit(0);
      },
      testing::ExitedWithCode(kTrapped), "");
}

}  // namespace

}  // namespace orbitals
