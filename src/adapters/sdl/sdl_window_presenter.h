#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "machine/main_thread_presenter.h"

struct SDL_KeyboardEvent;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

// Shows the picture in a desktop window titled "Orbitals", stretched to the
// 4:3 shape of a VGA monitor with square-edged pixels and dark bars where the
// window's shape differs, redrawn at the display's refresh rate.
//
// show() opens the window; false when none can be opened. A window is tried
// on the desktop that DISPLAY or WAYLAND_DISPLAY names, or with the video
// driver that SDL_VIDEODRIVER chooses; the drivers that show nothing
// (offscreen, dummy) and the console's graphics device are used only when
// chosen so. restore() closes it and
// shuts SDL video down. SDL's own SIGINT/SIGTERM handlers are not installed:
// stop signals stay the program's.
class SdlWindowPresenter final : public MainThreadPresenter {
 public:
  using KeyDown = std::function<void(const SDL_KeyboardEvent&)>;

  // onKeyDown is called on the main thread, inside pump(), for every key-down
  // event of the window (auto-repeats included).
  explicit SdlWindowPresenter(KeyDown onKeyDown);
  ~SdlWindowPresenter() override;

  // Set once the user has closed the window; stays set. Any thread may read it.
  bool closeRequested() const { return closeRequested_.load(); }

  Clock::time_point update(Clock::time_point now) override;

 protected:
  bool showOnMainThread(const FrameBuffer& pixels, const Palette& palette) override;
  void restoreOnMainThread() override;

 private:
  void handleEvents();
  void draw();
  void close();

  KeyDown onKeyDown_;
  std::atomic<bool> closeRequested_{false};
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  // The picture as 0xAARRGGBB, converted each refresh, and the one the window shows.
  std::array<std::uint32_t, kFrameBufferSize> picture_{};
  std::array<std::uint32_t, kFrameBufferSize> shownPicture_{};
  bool shownPictureIsCurrent_ = false;
  Clock::duration framePeriod_{};
  Clock::time_point nextDraw_{};
};
