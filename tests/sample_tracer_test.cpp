// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "renderer/sample_tracer.h"

namespace orbitals {

namespace {

constexpr float kFarAway = 100000;

// One sphere of radius 55 straight ahead, the others out of every ray's way.
Scene sceneWithOneSphere(int slot, Vec3 light) {
  Scene scene = buildScene();
  for (int i = 0; i < 3; ++i) scene.objects[i].centre = {kFarAway * (i + 1), 0, 0};
  scene.objects[slot] = {{0, 0, -100}, -3025, 0};
  scene.objects[kLightSlot].centre = light;
  return scene;
}

TEST(SampleTracer, APrimaryRayThatMissesIsBackground) {
  Scene scene = sceneWithOneSphere(0, {60, -35, -30});
  std::int16_t signature = -1;
  EXPECT_EQ(traceSample(scene, -80, -50, &signature), 50);
  EXPECT_EQ(signature, 4);
}

TEST(SampleTracer, SignatureAndColourOfASingleHit) {
  struct Case {
    int slot;
    Vec3 light;
    std::int16_t signature;
    bool black;
  };
  // A light in front of the sphere lights the hit; one behind it leaves the hit
  // in the sphere's own shadow. Either way the reflection leaves the scene.
  for (Case c : {Case{0, {60, -35, -30}, 1, false}, Case{1, {60, -35, -30}, 2, false},
                 Case{2, {60, -35, -30}, 3, false}, Case{0, {0, 0, -400}, 0, true}, Case{1, {0, 0, -400}, 32, true}}) {
    Scene scene = sceneWithOneSphere(c.slot, c.light);
    std::int16_t signature = -1;
    std::int16_t colour = traceSample(scene, 0, 0, &signature);
    EXPECT_EQ(signature, c.signature) << "slot " << c.slot;
    if (c.black) {
      EXPECT_EQ(colour, 0) << "slot " << c.slot;
    } else {
      EXPECT_GT(colour, 0) << "slot " << c.slot;
      EXPECT_LE(colour, 255) << "slot " << c.slot;
    }
  }
}

TEST(SampleTracer, RecordingDoesNotChangeTheColour) {
  Scene scene = buildScene();
  setFrame(scene, 50);
  for (float py = -40; py <= 38; py += 6) {
    for (float px = -80; px <= 78; px += 6) {
      std::int16_t signature = 0;
      EXPECT_EQ(traceSample(scene, px, py, &signature), traceSample(scene, px, py, nullptr)) << px << "," << py;
    }
  }
}

TEST(SampleTracer, BrightnessNeverExceedsTheTopOfTheRamp) {
  Scene scene = buildScene();
  for (std::int16_t frame : {0, 50, 199}) {
    setFrame(scene, frame);
    for (float py = -50; py < 50; py += 0.5f) {
      for (float px = -80; px < 80; px += 4.5f) {
        std::int16_t colour = traceSample(scene, px, py, nullptr);
        ASSERT_GE(colour, 0);
        ASSERT_LE(colour, 255);
      }
    }
  }
}

}  // namespace

}  // namespace orbitals
