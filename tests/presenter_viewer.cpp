// Plays the animation through the presenter that fits here (a window, else the
// terminal) for looking at by eye: the program's thread renders straight into
// the frame buffer while the main thread presents. Ends after the last frame
// and two more seconds, on a key in the window, or when the window is closed.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/fallback_presenter.h"
#include "renderer/colour_ramp.h"
#include "renderer/frame_renderer.h"
#include "renderer/scene.h"

int main() {
  auto pixels = std::make_unique<FrameBuffer>();
  auto grid = std::make_unique<CoarseGrid>();
  Palette palette;
  std::atomic<bool> keyPressed{false};
  FallbackPresenter presenter([&](const SDL_KeyboardEvent&) { keyPressed = true; });

  std::atomic<bool> finished{false};
  std::atomic<bool> shown{false};
  std::atomic<FallbackPresenter::Showing> shownOn{FallbackPresenter::Showing::nothing};
  int framesDrawn = 0;
  double seconds = 0;
  std::thread program([&] {
    shown = presenter.show(*pixels, palette);
    if (shown) {
      shownOn = presenter.showing();
      const auto ramp = buildColourRamp();
      for (int index = 0; index < kPaletteSize; ++index) palette.set(index, ramp[index]);
      Scene scene = buildScene();
      const auto start = std::chrono::steady_clock::now();
      for (int frame = 0; frame < kFrameCount && !keyPressed && !presenter.closeRequested(); ++frame) {
        setFrame(scene, static_cast<std::int16_t>(frame));
        renderFrame(scene, *grid, *pixels);
        ++framesDrawn;
      }
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::this_thread::sleep_for(std::chrono::seconds(2));
      presenter.restore();
    }
    finished = true;
  });
  while (!finished) presenter.pump(std::chrono::milliseconds(10));
  program.join();
  if (!shown) {
    std::fprintf(stderr, "neither a window nor a terminal to show the picture on\n");
    return 1;
  }
  std::printf("%d frames in %.2f s, shown %s\n", framesDrawn, seconds,
              shownOn.load() == FallbackPresenter::Showing::window ? "in a window" : "on the terminal");
  return 0;
}
