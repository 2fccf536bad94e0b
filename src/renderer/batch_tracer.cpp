#include "renderer/batch_tracer.h"

#include <cmath>

namespace {

// The batch tracer's arithmetic: each step in double, its result stored as a float.
inline float stored(double value) { return static_cast<float>(value); }

double dot(double ax, double ay, double az, float bx, float by, float bz) { return ax * bx + ay * by + az * bz; }

// The first bounce of the batch tracer at the ground hit `setUp.groundRoot`
// ahead, step by step as it does it.
GroundBounce groundBounce(const Scene& scene, float px, float py, const PrimaryRaySetUp& setUp) {
  const double tMin = setUp.groundRoot;
  const Vec3& centre = scene.objects[2].centre;
  GroundBounce bounce;
  bounce.ox = stored(px + setUp.dx * tMin);
  bounce.oy = stored(py + setUp.dy * tMin);
  bounce.oz = stored(0.0 + setUp.dz * tMin);
  const float nx = stored(static_cast<double>(bounce.ox) - centre.x);
  const float ny = stored(static_cast<double>(bounce.oy) - centre.y);
  const float nz = stored(static_cast<double>(bounce.oz) - centre.z);
  const double nn = dot(nx, ny, nz, nx, ny, nz);

  const float k = stored((dot(nx, ny, nz, setUp.dx, setUp.dy, setUp.dz) / (nn + 1.0)) * 2.0);
  bounce.dx = stored(setUp.dx - static_cast<double>(k) * nx);
  bounce.dy = stored(setUp.dy - static_cast<double>(k) * ny);
  bounce.dz = stored(setUp.dz - static_cast<double>(k) * nz);

  const Vec3& light = scene.objects[kLightSlot].centre;
  const float lx = stored(static_cast<double>(light.x) - bounce.ox);
  const float ly = stored(static_cast<double>(light.y) - bounce.oy);
  const float lz = stored(static_cast<double>(light.z) - bounce.oz);
  const float ls = stored(1.0 / std::sqrt(dot(lx, ly, lz, lx, ly, lz)));
  bounce.lx = stored(static_cast<double>(lx) * ls);
  bounce.ly = stored(static_cast<double>(ly) * ls);
  bounce.lz = stored(static_cast<double>(lz) * ls);

  // The ground's own shadow test: at its own surface, W is N.
  const float t = stored(dot(bounce.lx, bounce.ly, bounce.lz, nx, ny, nz));
  const double tt = t;
  const float disc = stored(((tt * tt - static_cast<double>(nx) * nx) - static_cast<double>(ny) * ny) -
                            static_cast<double>(nz) * nz);
  bounce.shadowedByGround = scene.objects[2].negRadiusSq <= disc && t < 0.0f ? 1.0f : 0.0f;

  const double spec1 = stored(dot(bounce.dx, bounce.dy, bounce.dz, bounce.lx, bounce.ly, bounce.lz));
  const float spec = static_cast<float>(spec1 * spec1 * spec1 * spec1);
  const float n = stored(std::sqrt(nn));
  const float g = stored(dot(nx, ny, nz, bounce.lx, bounce.ly, bounce.lz) / n + spec);
  const float colour = stored(0.0 + g * 0.5);  // g / w, w = 2 for the first bounce
  bounce.colourIfLit = colour > 1.0f ? 1.0f : colour;
  return bounce;
}

}  // namespace

PrimaryRaySetUp primaryRaySetUp(const Scene& scene, float px, float py) {
  const double eye = scene.eyeDistance;
  const float s = stored(1.0 / std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py + eye * eye));
  PrimaryRaySetUp setUp;
  setUp.dx = stored(static_cast<double>(px) * s);
  setUp.dy = stored(static_cast<double>(py) * s);
  setUp.dz = stored(-(eye + 0.0) * s);  // the origin's z is 0
  setUp.groundRoot = kNothingHitDistance;

  const SceneObject& ground = scene.objects[2];
  if (ground.isLight != 0) return setUp;
  // W = O - centre, the negated V of the tracer's test.
  const float wx = stored(static_cast<double>(px) - ground.centre.x);
  const float wy = stored(static_cast<double>(py) - ground.centre.y);
  const float wz = stored(0.0 - ground.centre.z);
  const float t =
      -stored(static_cast<double>(wx) * setUp.dx + static_cast<double>(wy) * setUp.dy + static_cast<double>(wz) * setUp.dz);
  if (!(0.0f < t)) return setUp;  // the root would not be ahead of the origin
  const double tt = t;
  const float disc = stored(((tt * tt - static_cast<double>(wx) * wx) - static_cast<double>(wy) * wy) -
                            static_cast<double>(wz) * wz);
  if (!(ground.negRadiusSq <= disc)) return setUp;
  const float root = stored(tt - std::sqrt(static_cast<double>(disc) - ground.negRadiusSq));
  if (!(0.0f < root)) return setUp;
  setUp.groundRoot = root;
  setUp.groundBounce = groundBounce(scene, px, py, setUp);
  return setUp;
}

bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

bool cpuHasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"); }

SampleBatchTracer fastestSampleBatchTracer() {
  static const SampleBatchTracer fastest = cpuHasAvx512() ? traceSampleBatchAvx512
                                           : cpuHasAvx2() ? traceSampleBatchAvx2
                                                          : traceSampleBatchSse2;
  return fastest;
}
