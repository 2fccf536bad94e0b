// SPDX-License-Identifier: MIT
#include "renderer/scene.h"

namespace orbitals {

// Sets up the five scene slots for frame 0, then moves only spheres 0 and 1 along x, one unit per
// frame in opposite directions.
Scene buildScene() {
  Scene scene;
  scene.objects[0] = {{-50, 0, -100}, -3025, 0};
  scene.objects[1] = {{50, -25, -120}, -3025, 0};
  scene.objects[2] = {{0, 500, -220}, -250000, 0};
  scene.objects[kLightSlot] = {{60, -35, -30}, 0, 1};
  scene.objects[kNoObject] = {};
  scene.eyeDistance = 230;
  return scene;
}

void setFrame(Scene& scene, std::int16_t frame) {
  // Computed from the frame number alone, so frames may be set in any order; frame 0 gives
  // buildScene's -50 and 50.
  scene.objects[0].centre.x = static_cast<float>(static_cast<std::int16_t>(frame - 50));
  scene.objects[1].centre.x = static_cast<float>(static_cast<std::int16_t>(50 - frame));
}

}  // namespace orbitals
