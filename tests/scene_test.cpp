// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "renderer/colour_ramp.h"
#include "renderer/scene.h"

namespace orbitals {

namespace {

constexpr int kSphereCount = 3;

bool sameObject(const SceneObject& a, const SceneObject& b) {
  return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.centre.z == b.centre.z &&
         a.negRadiusSq == b.negRadiusSq && a.isLight == b.isLight;
}

double squaredDistance(Vec3 a, Vec3 b) {
  const double dx = double{a.x} - b.x, dy = double{a.y} - b.y, dz = double{a.z} - b.z;
  return dx * dx + dy * dy + dz * dz;
}

TEST(Scene, SlidingSpheresFollowTheFrameNumber) {
  struct Case {
    std::int16_t frame;
    float sphere0X;
    float sphere1X;
  };
  Scene scene = buildScene();
  for (Case c : {Case{0, -50, 50}, Case{50, 0, 0}, Case{199, 149, -149}}) {
    setFrame(scene, c.frame);
    EXPECT_EQ(scene.objects[0].centre.x, c.sphere0X) << "frame " << c.frame;
    EXPECT_EQ(scene.objects[1].centre.x, c.sphere1X) << "frame " << c.frame;
  }
}

// The fast renderer keeps what it computed from the eye and the ground sphere from one frame
// to the next, and the tools render frames in any order: a frame's scene is the built one with
// the two sliding spheres moved, whatever frame came before.
TEST(Scene, AFrameMovesOnlyTheSlidingSpheresWhateverFrameCameBefore) {
  const Scene built = buildScene();
  Scene previous = buildScene();
  setFrame(previous, 199);
  for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
    Scene fromBuilt = buildScene();
    setFrame(fromBuilt, frame);
    setFrame(previous, frame);
    EXPECT_EQ(fromBuilt.eyeDistance, built.eyeDistance) << "frame " << frame;
    for (int slot = 0; slot < kSlotCount; ++slot) {
      SceneObject expected = built.objects[slot];
      if (slot < 2) expected.centre.x = fromBuilt.objects[slot].centre.x;
      EXPECT_TRUE(sameObject(fromBuilt.objects[slot], expected)) << "frame " << frame << " slot " << slot;
      EXPECT_TRUE(sameObject(previous.objects[slot], fromBuilt.objects[slot])) << "frame " << frame << " slot " << slot;
    }
  }
}

// The tracer visits slots 0..2 and skips a light; slot 3 is used only for its position.
TEST(Scene, TheTracerFindsThreeSpheresThenTheLight) {
  const Scene scene = buildScene();
  for (int slot = 0; slot < kSphereCount; ++slot) {
    EXPECT_EQ(scene.objects[slot].isLight, 0) << "slot " << slot;
    EXPECT_LT(scene.objects[slot].negRadiusSq, 0) << "slot " << slot;
  }
  EXPECT_EQ(scene.objects[kLightSlot].isLight, 1);
  EXPECT_EQ(scene.objects[kNoObject].isLight, 0);
}

// A hit is the nearer crossing of a ray's line with a sphere, at a positive distance: a ray that
// started inside a sphere would miss its wall, and a light inside one would light nothing. So in
// every frame every pixel's point on the screen plane, where its ray starts, and the light are
// outside every sphere.
TEST(Scene, RaysAndTheLightStartOutsideEverySphereInEveryFrame) {
  Scene scene = buildScene();
  for (std::int16_t frame = 0; frame < kFrameCount; ++frame) {
    setFrame(scene, frame);
    for (int slot = 0; slot < kSphereCount; ++slot) {
      const SceneObject& sphere = scene.objects[slot];
      const double radiusSq = -double{sphere.negRadiusSq};
      ASSERT_GT(squaredDistance(scene.objects[kLightSlot].centre, sphere.centre), radiusSq)
          << "frame " << frame << " slot " << slot;
      // The picture's point nearest to the centre: if it is outside the sphere, every pixel's is.
      const ScreenPosition topLeft = pixelPosition(0, 0), bottomRight = pixelPosition(319, 199);
      const Vec3 nearest{std::clamp(sphere.centre.x, topLeft.px, bottomRight.px),
                         std::clamp(sphere.centre.y, topLeft.py, bottomRight.py), 0};
      ASSERT_GT(squaredDistance(nearest, sphere.centre), radiusSq) << "frame " << frame << " slot " << slot;
    }
  }
}

TEST(Scene, PixelsMapToHalfUnitsAroundTheAxis) {
  struct Case {
    int sx, sy;
    float px, py;
  };
  for (Case c :
       {Case{160, 100, 0, 0}, Case{0, 0, -80, -50}, Case{319, 199, 79.5f, 49.5f}, Case{161, 99, 0.5f, -0.5f}}) {
    ScreenPosition position = pixelPosition(c.sx, c.sy);
    EXPECT_EQ(position.px, c.px) << c.sx << "," << c.sy;
    EXPECT_EQ(position.py, c.py) << c.sx << "," << c.sy;
  }
}

// A block's top-left pixel takes the coarse sample as it stands, so that sample must have been
// traced at that very pixel.
TEST(Scene, EveryGridPointIsThePositionOfItsPixel) {
  for (int row = 0; row < 50; ++row) {
    for (int column = 0; column < 80; ++column) {
      const ScreenPosition gridPoint = gridPointPosition(column, row);
      const ScreenPosition pixel = pixelPosition(4 * column, 4 * row);
      ASSERT_EQ(gridPoint.px, pixel.px) << column << "," << row;
      ASSERT_EQ(gridPoint.py, pixel.py) << column << "," << row;
    }
  }
}

TEST(ColourRamp, TellingEntries) {
  auto ramp = buildColourRamp();
  struct Case {
    int index;
    PaletteEntry entry;
  };
  for (Case c : {Case{0, {0, 0, 0}}, Case{50, {0, 12, 25}}, Case{127, {0, 31, 63}}, Case{128, {0, 31, 63}},
                 Case{129, {0, 31, 63}}, Case{130, {1, 31, 63}}, Case{255, {63, 62, 63}}}) {
    EXPECT_EQ(ramp[c.index], c.entry) << "entry " << c.index;
  }
}

// The tracer's index is a brightness: up the ramp no component of the colour ever falls, and
// none leaves the palette's six bits.
TEST(ColourRamp, AHigherIndexIsNeverDarker) {
  auto ramp = buildColourRamp();
  for (std::size_t index = 0; index < ramp.size(); ++index) {
    EXPECT_LE(ramp[index].r, 63) << "entry " << index;
    EXPECT_LE(ramp[index].g, 63) << "entry " << index;
    EXPECT_LE(ramp[index].b, 63) << "entry " << index;
    if (index == 0) continue;
    EXPECT_GE(ramp[index].r, ramp[index - 1].r) << "entry " << index;
    EXPECT_GE(ramp[index].g, ramp[index - 1].g) << "entry " << index;
    EXPECT_GE(ramp[index].b, ramp[index - 1].b) << "entry " << index;
  }
}

}  // namespace

}  // namespace orbitals
