// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace orbitals {

// World axes: x to the right, y downward, z toward the viewer; the screen plane is z = 0.
struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

struct SceneObject {
  Vec3 centre;            // sphere centre, or the light's position
  float negRadiusSq = 0;  // minus the squared radius; unused for the light
  std::int16_t isLight = 0;
};

inline constexpr int kSlotCount = 5;
inline constexpr std::int16_t kLightSlot = 3;
inline constexpr std::int16_t kNoObject = 4;  // the index that names no object
inline constexpr int kFrameCount = 200;

struct Scene {
  SceneObject objects[kSlotCount];
  float eyeDistance = 0;
};

struct ScreenPosition {
  float px = 0;
  float py = 0;
};

// The scene of frame 0.
Scene buildScene();
// Moves the two sliding spheres to their places in frame number `frame`.
void setFrame(Scene& scene, std::int16_t frame);
// Screen-plane position of pixel (sx, sy): half a world unit per pixel, centred.
inline ScreenPosition pixelPosition(int sx, int sy) {
  return {static_cast<float>(static_cast<std::int16_t>(sx - 160)) / 2.0f,
          static_cast<float>(static_cast<std::int16_t>(sy - 100)) / 2.0f};
}
// Screen-plane position of coarse grid point (column, row), that of pixel (4c, 4r).
inline ScreenPosition gridPointPosition(int column, int row) { return pixelPosition(4 * column, 4 * row); }

}  // namespace orbitals
