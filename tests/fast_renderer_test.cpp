// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cfenv>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "renderer/batch_tracer.h"
#include "renderer/frame_renderer.h"
#include "renderer/sample_tracer.h"

namespace {

struct NamedTracer {
  const char* name;
  SampleBatchTracer trace;
};

// The batch tracers this machine can run.
std::vector<NamedTracer> availableTracers() {
  std::vector<NamedTracer> tracers{{"SSE2", traceSampleBatchSse2}};
  if (cpuHasAvx2()) tracers.push_back({"AVX2", traceSampleBatchAvx2});
  if (cpuHasAvx512()) tracers.push_back({"AVX-512", traceSampleBatchAvx512});
  return tracers;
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

// Every sample the animation traces, through every batch tracer: each frame's
// coarse grid (colour and signature of all 3200 coarse samples) and all its
// bytes (which hold every re-traced sample) must equal the straightforward
// renderer's, frame after frame in one buffer as the demo draws them.
TEST(FastRenderer, EveryFrameAndCoarseSampleEqualsTheStraightforwardRenderer) {
  static Frame reference;
  const std::vector<NamedTracer> tracers = availableTracers();
  std::vector<Frame> fast(tracers.size());
  Scene scene = buildScene();
  for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
    setFrame(scene, frame);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    for (std::size_t t = 0; t < tracers.size(); ++t) {
      renderFrameWith(tracers[t].trace, scene, fast[t].grid, fast[t].frameBuffer);
      for (int cell = kFirstGridRow * kGridColumns; cell < kGridCells; ++cell) {
        ASSERT_EQ(fast[t].grid.colour[cell], reference.grid.colour[cell])
            << tracers[t].name << ", frame " << frame << ", cell " << cell;
        ASSERT_EQ(fast[t].grid.signature[cell], reference.grid.signature[cell])
            << tracers[t].name << ", frame " << frame << ", cell " << cell;
      }
      ASSERT_EQ(firstDifference(fast[t].frameBuffer, reference.frameBuffer), -1)
          << tracers[t].name << ", frame " << frame;
    }
  }
}

TEST(FastRenderer, RenderFrameUsesAFastTracerAndDrawsTheReferenceFrames) {
  static Frame fast;
  static Frame reference;
  Scene scene = buildScene();
  for (std::int16_t frame : {0, 50, 199}) {
    setFrame(scene, frame);
    renderFrame(scene, fast.grid, fast.frameBuffer);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    EXPECT_EQ(firstDifference(fast.frameBuffer, reference.frameBuffer), -1) << "frame " << frame;
  }
  EXPECT_EQ(fastestSampleBatchTracer(), availableTracers().back().trace) << "the widest lanes this machine has";
}

// The primary rays' set-up is kept from frame to frame; a scene with another
// eye distance or ground sphere (a light instead, moved, resized) must get its
// own on the same thread, and the standard scene its own again after them.
TEST(FastRenderer, FollowsAChangeOfCameraOrGroundSphere) {
  static Frame fast;
  static Frame reference;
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
  } scenes[] = {{"ground as a light", groundAsLight}, {"standard", standard},
                {"nearer eye", nearerEye},                {"raised ground", raisedGround},
                {"smaller ground", smallerGround},        {"standard again", standard}};
  for (const auto& [name, scene] : scenes) {
    renderFrame(scene, fast.grid, fast.frameBuffer);
    renderFrameStraightforward(scene, reference.grid, reference.frameBuffer);
    EXPECT_EQ(firstDifference(fast.frameBuffer, reference.frameBuffer), -1) << name;
  }
}

// Batches of every length up to a few lane groups, from a table of samples
// that covers the tracer's cases: the screen centre, misses, shadowed and lit
// hits, both moving spheres, the floor and the picture's corners.
TEST(BatchTracer, BatchesOfAnyLengthGiveTraceSamplesResults) {
  Scene scene = buildScene();
  setFrame(scene, 50);
  const std::vector<ScreenPosition> samples = {
      {0, 0},     {-80, -50}, {79.5f, 49.5f}, {-80, -40}, {10, 38},  {-15, -12}, {20, -30},  {0, 30},
      {-40, 45},  {60, 20},   {-70, 10},      {35.5f, 0}, {-3, -25}, {5.5f, -8}, {-25, 30},  {70, -45},
      {12, 12.5f}, {-60, -35}, {44, 33},      {-8, 20},   {2, -44},  {-33, 3},   {27.5f, 9}, {-50, 25}};
  std::vector<float> px, py, dx, dy, dz, groundRoot;
  std::vector<std::int16_t> expectedColour, expectedSignature;
  for (const ScreenPosition& sample : samples) {
    px.push_back(sample.px);
    py.push_back(sample.py);
    const PrimaryRaySetUp setUp = primaryRaySetUp(scene, sample.px, sample.py);
    dx.push_back(setUp.dx);
    dy.push_back(setUp.dy);
    dz.push_back(setUp.dz);
    groundRoot.push_back(setUp.groundRoot);
    std::int16_t signature = 0;
    expectedColour.push_back(traceSample(scene, sample.px, sample.py, &signature));
    expectedSignature.push_back(signature);
  }
  const PrimaryRays rays{px.data(), py.data(), dx.data(), dy.data(), dz.data(), groundRoot.data()};
  constexpr std::int16_t kUntouched = -1;
  for (const NamedTracer& tracer : availableTracers()) {
    for (int count = 1; count <= static_cast<int>(samples.size()); ++count) {
      std::vector<std::int16_t> colour(samples.size() + 1, kUntouched), signature(samples.size() + 1, kUntouched);
      tracer.trace(scene, count, rays, colour.data(), signature.data());
      for (int k = 0; k < count; ++k) {
        EXPECT_EQ(colour[k], expectedColour[k]) << tracer.name << ", count " << count << ", sample " << k;
        EXPECT_EQ(signature[k], expectedSignature[k]) << tracer.name << ", count " << count << ", sample " << k;
      }
      EXPECT_EQ(colour[count], kUntouched) << tracer.name << " wrote past the batch";
      EXPECT_EQ(signature[count], kUntouched) << tracer.name << " wrote past the batch";

      std::vector<std::int16_t> colourOnly(count);
      tracer.trace(scene, count, rays, colourOnly.data(), nullptr);
      for (int k = 0; k < count; ++k) EXPECT_EQ(colourOnly[k], expectedColour[k]) << tracer.name;
    }
  }
}

// The demo's thread traps invalid operations, division by zero and overflow;
// no lane of any batch tracer may raise them, not even lanes whose ray has
// already left the scene. A trap kills the child process with SIGFPE.
void renderTheAnimationWithTrapsEnabled(SampleBatchTracer trace) {
  static Frame frame;
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  Scene scene = buildScene();
  for (std::int16_t number = 0; number < kFrameCount; ++number) {
    setFrame(scene, number);
    renderFrameWith(trace, scene, frame.grid, frame.frameBuffer);
  }
  std::exit(0);
}

TEST(FastRendererDeathTest, RendersAllFramesWithFloatingPointTrapsEnabled) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const NamedTracer& tracer : availableTracers())
    EXPECT_EXIT(renderTheAnimationWithTrapsEnabled(tracer.trace), testing::ExitedWithCode(0), "") << tracer.name;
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
