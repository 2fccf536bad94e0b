// SPDX-License-Identifier: MIT
// Prints each frame of the animation and its hash, "frame hash" one to a line, as the
// fast renderer draws them where this is built (under node, the web page's renderer), and
// on standard error the time the rendering took.
#include <cstdio>

#include "renderer/scene.h"
#include "tools/lib/frame_hash.h"
#include "tools/lib/frame_sequence.h"

int main() {
  using namespace orbitals;
  const double seconds = renderFrameSequence(0, kFrameCount - 1, [](const RenderedFrame& rendered) {
    std::printf("%d %s\n", rendered.frame, hashText(fnv1a64(rendered.pixels)).c_str());
  });
  std::fprintf(stderr, "time: %.3f s rendering %d frames\n", seconds, kFrameCount);
  return 0;
}
