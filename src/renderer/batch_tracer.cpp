#include "renderer/batch_tracer.h"

#include <cmath>

namespace {

// The batch tracer's arithmetic: each step in double, its result stored as a float.
inline float stored(double value) { return static_cast<float>(value); }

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
  if (0.0f < root) setUp.groundRoot = root;
  return setUp;
}

#if defined(__x86_64__) || defined(__i386__)
bool cpuHasAvx2() { return __builtin_cpu_supports("avx2"); }

bool cpuHasAvx512() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq"); }
#else
// The wider lanes are x86's alone; elsewhere (WebAssembly's 128-bit SIMD) the SSE2 ones run.
bool cpuHasAvx2() { return false; }

bool cpuHasAvx512() { return false; }
#endif

SampleBatchTracer fastestSampleBatchTracer() {
  static const SampleBatchTracer fastest = cpuHasAvx512() ? traceSampleBatchAvx512
                                           : cpuHasAvx2() ? traceSampleBatchAvx2
                                                          : traceSampleBatchSse2;
  return fastest;
}
