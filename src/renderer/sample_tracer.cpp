// SPDX-License-Identifier: MIT
#include "renderer/sample_tracer.h"

#include <cmath>

#include "renderer/tracer_constants.h"

namespace orbitals {

namespace {

// Each step is evaluated with a 64-bit significand and its result stored as a
// 32-bit float before the next step reads it.
using Wide = long double;

inline float store(Wide value) { return static_cast<float>(value); }
inline Wide wide(float value) { return static_cast<Wide>(value); }

// Keeps the low 16 bits as a signed value: 40000 becomes -25536.
inline std::int16_t wrap16(int value) { return static_cast<std::int16_t>(value); }

// a.b, the products summed x, y, z in that order.
inline Wide dot(const Vec3& a, const Vec3& b) { return wide(a.x) * b.x + wide(a.y) * b.y + wide(a.z) * b.z; }

// The sphere tests' ((t t - V.x V.x) - V.y V.y) - V.z V.z, the squares subtracted one at a time.
inline Wide discriminant(float t, const Vec3& V) {
  return ((wide(t) * t - wide(V.x) * V.x) - wide(V.y) * V.y) - wide(V.z) * V.z;
}

}  // namespace

// Follows one ray from hit to hit, adding each lit hit's share to the colour. The lane kernels
// repeat these steps exactly, so reordering a sum or moving a rounding here makes their values
// differ.
std::int16_t traceSample(const Scene& scene, float px, float py, std::int16_t* signatureCell) {
  const SceneObject* objects = scene.objects;
  const bool recording = signatureCell != nullptr;

  // Ray set-up.
  Vec3 O{px, py, 0.0f};
  float s = store(1.0L / std::sqrt(wide(px) * px + wide(py) * py + wide(scene.eyeDistance) * scene.eyeDistance));
  Vec3 D{store(wide(px) * s), store(wide(py) * s), store(-(wide(scene.eyeDistance) + O.z) * s)};

  std::int16_t bounce = 0;
  float colour = 0.0f;
  std::int16_t previous = kNoObject;
  std::int16_t candidate = kNoObject;
  std::int16_t signature = kSignatureStart;
  float tMin;

  do {
    // The nearest hit.
    tMin = kNothingHit;
    for (std::int16_t i = 0; i < 3; ++i) {
      // The origin lies on the sphere just hit, where rounding could yield a tiny positive root,
      // so that sphere is skipped.
      if (objects[i].isLight != 0 || i == previous) continue;
      const Vec3& c = objects[i].centre;
      Vec3 V{store(wide(c.x) - O.x), store(wide(c.y) - O.y), store(wide(c.z) - O.z)};
      float t = store(dot(V, D));
      float disc = store(discriminant(t, V));
      if (objects[i].negRadiusSq <= disc) {
        // The nearer crossing: with t = 10, disc = 0 and negRadiusSq = -4 the root is 10 - 2 = 8.
        // On equal roots the lower index stays.
        float root = store(wide(t) - std::sqrt(wide(disc) - objects[i].negRadiusSq));
        if (root < tMin && root > 0.0f) {
          tMin = root;
          candidate = i;
        }
      }
    }
    previous = candidate;
    // tMin is tested first because after a miss on the first bounce previous is still kNoObject,
    // which must not index objects.
    if (!(tMin < kNothingHit && objects[previous].isLight == 0)) break;

    // At bounce 0 the product is zero, so the start value survives only in a ray that hits
    // nothing. At bounce 1, signature 3 and object 2 give 3 * 12 + 2 = 38.
    if (recording) signature = wrap16(signature * bounce * 12 + previous);

    // Move to the hit point.
    O = {store(wide(O.x) + wide(D.x) * tMin), store(wide(O.y) + wide(D.y) * tMin), store(wide(O.z) + wide(D.z) * tMin)};
    const Vec3& hitCentre = objects[previous].centre;
    Vec3 N{store(wide(O.x) - hitCentre.x), store(wide(O.y) - hitCentre.y), store(wide(O.z) - hitCentre.z)};

    // Reflect.
    float k = store((dot(N, D) / (dot(N, N) + 1.0L)) * 2.0L);
    D = {store(wide(D.x) - wide(k) * N.x), store(wide(D.y) - wide(k) * N.y), store(wide(D.z) - wide(k) * N.z)};

    // Light vector.
    const Vec3& light = objects[kLightSlot].centre;
    Vec3 L{store(wide(light.x) - O.x), store(wide(light.y) - O.y), store(wide(light.z) - O.z)};
    float ls = store(1.0L / std::sqrt(dot(L, L)));
    L = {store(wide(L.x) * ls), store(wide(L.y) * ls), store(wide(L.z) * ls)};

    // Shadow test, then shading.
    bool shadowed = false;
    // W points from the centre to the hit point, so a negative t means the sphere lies towards the
    // light. The sphere just hit is tested too, which darkens its side facing away from the light.
    for (std::int16_t i = 0; i < 3 && !shadowed; ++i) {
      if (objects[i].isLight != 0) continue;
      const Vec3& c = objects[i].centre;
      Vec3 W{store(wide(O.x) - c.x), store(wide(O.y) - c.y), store(wide(O.z) - c.z)};
      float t = store(dot(L, W));
      float disc = store(discriminant(t, W));
      if (objects[i].negRadiusSq <= disc && t < 0.0f) {
        shadowed = true;
        if (recording) signature = wrap16(signature * 32);
      }
    }

    if (!shadowed) {
      if (recording) signature = wrap16(signature + 1);
      float spec = store(dot(D, L));
      spec = store(wide(spec) * spec * spec * spec);
      float n = store(std::sqrt(dot(N, N)));
      float g = store(dot(N, L) / n + spec);
      // The divisor grows as 2, 8, 18, so later bounces count for less.
      std::int16_t w = static_cast<std::int16_t>(2 * (bounce + 1) * (bounce + 1));
      colour = store(wide(colour) + wide(g) / static_cast<float>(w));
      if (colour > 1.0f) colour = 1.0f;
    }
    ++bounce;
  } while (tMin < kNothingHit && bounce < kMaxBounces);

  if (recording) *signatureCell = signature;
  // A miss leaves the loop before bounce is raised, so zero means that nothing was hit.
  float value = bounce == 0 ? kBackground : store(wide(colour) * kBrightnessScale);
  return static_cast<std::int16_t>(std::nearbyint(value));
}

}  // namespace orbitals
