// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "renderer/colour_ramp.h"
#include "renderer/scene.h"

namespace {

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
    EXPECT_EQ(scene.objects[1].centre.y, -25.0f);
    EXPECT_EQ(scene.objects[2].centre.y, 500.0f);
  }
}

TEST(Scene, OnlyTheLightSlotIsALight) {
  Scene scene = buildScene();
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(scene.objects[slot].isLight, slot == kLightSlot ? 1 : 0);
  EXPECT_EQ(scene.eyeDistance, 230.0f);
}

TEST(Scene, PixelsMapToHalfUnitsAroundTheAxis) {
  struct Case {
    int sx, sy;
    float px, py;
  };
  for (Case c : {Case{160, 100, 0, 0}, Case{0, 0, -80, -50}, Case{319, 199, 79.5f, 49.5f}, Case{161, 99, 0.5f, -0.5f}}) {
    ScreenPosition position = pixelPosition(c.sx, c.sy);
    EXPECT_EQ(position.px, c.px) << c.sx << "," << c.sy;
    EXPECT_EQ(position.py, c.py) << c.sx << "," << c.sy;
  }
  ScreenPosition gridPoint = gridPointPosition(79, 44);
  EXPECT_EQ(gridPoint.px, 78.0f);
  EXPECT_EQ(gridPoint.py, 38.0f);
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
  for (const PaletteEntry& entry : ramp) {
    EXPECT_LE(entry.r, 63);
    EXPECT_LE(entry.g, 63);
    EXPECT_LE(entry.b, 63);
  }
}

}  // namespace
