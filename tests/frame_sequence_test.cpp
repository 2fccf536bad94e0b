// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <vector>

#include "tools/lib/frame_hash.h"
#include "tools/lib/frame_sequence.h"

namespace orbitals {

namespace {

// Pictures with runs of zeros that start and end anywhere, some shared by all
// of them (as the border is) and some not.
std::vector<FramePixels> picturesWithZeroRuns(int count) {
  // The fixed seed gives the same pictures on every run, so a failing count or length can be
  // reproduced.
  std::mt19937 random(12345);
  std::vector<FramePixels> pictures(count);
  for (FramePixels& picture : pictures)
    for (std::uint8_t& byte : picture) byte = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random());
  for (FramePixels& picture : pictures) {
    // These three runs lie at the same place in every picture. Their inner bounds 1003, 20001 and
    // 31017 are all odd, so no run starts or ends there on a multiple of eight bytes.
    std::fill(picture.begin(), picture.begin() + 1003, 0);
    std::fill(picture.begin() + 20001, picture.begin() + 31017, 0);
    std::fill(picture.end() - 77, picture.end(), 0);
  }
  // Here picture 1 is zero while its neighbours keep random bytes, so hashing side by side may not
  // skip a stretch just because one picture is zero in it. With a count of 1 there is no such
  // picture to change.
  if (count > 1) std::fill(pictures[1].begin() + 40000, pictures[1].begin() + 48000, 0);
  return pictures;
}

TEST(FrameHash, SideBySideEqualsOneAfterTheOtherForEveryNumberOfPictures) {
  // Past the most chains hashed at once (32), with every remainder.
  const std::vector<FramePixels> pictures = picturesWithZeroRuns(41);
  for (std::size_t count = 1; count <= pictures.size(); ++count) {
    std::vector<const FramePixels*> inputs;
    // The pointers stay valid because the vector of pictures is const and never resized; hashes[k]
    // must belong to inputs[k].
    for (std::size_t k = 0; k < count; ++k) inputs.push_back(&pictures[k]);
    std::vector<std::uint64_t> hashes(count);
    fnv1a64Together(inputs, hashes);
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(hashes[k], fnv1a64(pictures[k])) << count << " pictures, " << k;
  }
}

TEST(FrameHash, ZeroRunsHashAsTheirBytes) {
  // The plain definition, one byte at a time.
  auto plain = [](std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // A zero byte leaves the xor without effect but still multiplies, so a run of n zeros
    // multiplies the hash n times, modulo 2^64. No bytes at all give the starting value.
    for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
  };
  const std::vector<FramePixels> pictures = picturesWithZeroRuns(2);
  for (const FramePixels& picture : pictures)
    for (std::size_t length : {0, 1, 7, 8, 9, 1003, 1011, 64000}) {
      // The first 1003 bytes of both pictures are zero, so lengths up to 1003 hash nothing but
      // zeros, and 1011 goes eight bytes past the run.
      const std::span<const std::uint8_t> bytes(picture.data(), length);
      EXPECT_EQ(fnv1a64(bytes), plain(bytes)) << length << " bytes";
    }
  const FramePixels zeros{};
  EXPECT_EQ(fnv1a64(zeros), plain(zeros));
}

// What one run handed over, in order of arrival: entry i of the three vectors belongs to the same
// frame. The flag can only go from true to false, so one mismatch anywhere is kept.
struct Captured {
  std::vector<int> frames;
  std::vector<std::uint64_t> hashes;
  std::vector<int> uniformBlocks;
  bool hashesMatchPixels = true;
};

// Both ends are included. The callback appends without a lock, so it relies on frames being handed
// over one at a time whatever the number of threads.
Captured capture(int first, int last, int threads) {
  Captured captured;
  renderFrameSequence(
      first, last,
      [&](const RenderedFrame& rendered) {
        captured.frames.push_back(rendered.frame);
        captured.hashes.push_back(rendered.hash);
        captured.uniformBlocks.push_back(rendered.uniformBlocks);
        captured.hashesMatchPixels = captured.hashesMatchPixels && rendered.hash == fnv1a64(rendered.pixels) &&
                                     rendered.uniformBlocks == countUniformBlocks(rendered.grid);
      },
      threads);
  return captured;
}

// Several threads hand over the same frames in the same order as one: a range
// that is not a whole number of the batches they share out, and more threads
// than batches.
TEST(FrameSequence, SeveralThreadsGiveTheFramesOfOne) {
  const Captured one = capture(3, 41, 1);
  // 41 - 3 + 1 = 39 frames.
  ASSERT_EQ(one.frames.size(), 39u);
  EXPECT_TRUE(one.hashesMatchPixels);
  for (int threads : {2, 5, 16}) {
    const Captured many = capture(3, 41, threads);
    EXPECT_EQ(many.frames, one.frames) << threads << " threads";
    EXPECT_EQ(many.hashes, one.hashes) << threads << " threads";
    EXPECT_EQ(many.uniformBlocks, one.uniformBlocks) << threads << " threads";
    EXPECT_TRUE(many.hashesMatchPixels) << threads << " threads";
  }
}

TEST(FrameSequence, AFailureWhileHandingOverStopsTheThreads) {
  int handedOver = 0;
  EXPECT_THROW(renderFrameSequence(
                   0, 199,
                   [&](const RenderedFrame&) {
                     if (++handedOver == 10) throw std::runtime_error("write failed");
                   },
                   4),
               std::runtime_error);
  // Of 200 frames exactly ten reached the callback: none followed the one that threw.
  EXPECT_EQ(handedOver, 10);
}

TEST(FrameSequence, EveryRendererDrawsTheSameFrame) {
  ChosenRenderer reference("straightforward");
  Scene scene = buildScene();
  setFrame(scene, 77);
  auto scratch = std::make_unique<FrameScratch>();
  auto expected = std::make_unique<FramePixels>();
  auto grid = std::make_unique<CoarseGrid>();
  expected->fill(0);
  reference.prepare(scene);
  reference.render(*scratch, scene, *grid, *expected);
  for (const char* name : {"", "sse2", "avx2", "avx512"}) {
    // The optional lets construction fail inside the try while the renderer outlives it.
    std::optional<ChosenRenderer> render;
    try {
      render.emplace(name);
    } catch (const std::invalid_argument&) {
      continue;  // this machine lacks those lanes
    }
    auto pixels = std::make_unique<FramePixels>();
    pixels->fill(0);
    render->prepare(scene);
    // Scratch and grid are shared by all renderers in turn, so a renderer must not depend on what
    // the one before left in them.
    render->render(*scratch, scene, *grid, *pixels);
    EXPECT_EQ(*pixels, *expected) << "renderer '" << name << "'";
  }
  // An unknown name throws the same type the loop skips on, so a name added to the list must be
  // spelt exactly or its renderer goes untested.
  EXPECT_THROW(ChosenRenderer("avx3"), std::invalid_argument);
}

}  // namespace

}  // namespace orbitals
