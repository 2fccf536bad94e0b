// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/key_buffer.h"
#include "machine/presenter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct _XDisplay;

namespace orbitals {

// Shows the picture in a desktop window titled "Orbitals", stretched to the
// 4:3 shape of a VGA monitor with square-edged pixels and dark bars where the
// window's shape differs, redrawn at most at the display's refresh rate, and only
// when the picture changed or the window needs it. Every call is made on one thread,
// the one that shows the picture: SDL wants its video and its events there.
//
// show() opens the window; false when none can be opened, and problem() says why. A
// window is tried on the desktop that DISPLAY or WAYLAND_DISPLAY names (that one alone
// when only one is named), or with the video driver that SDL_VIDEODRIVER chooses; the
// drivers that show nothing (offscreen, dummy) and the console's graphics device are used
// only when chosen so. The window opens at 960 x 720, or as large as fits the desktop's
// usable area with its frame, 4:3 (see windowPlace). restore() closes it and shuts SDL
// video down. SDL's own SIGINT/SIGTERM handlers are not installed: stop signals stay the
// program's.
//
// When the X server reports an error for the window's requests (another program destroyed
// the window), update() throws std::runtime_error saying so; a lost connection to the X
// server ends the process with status 1 and the program's own message (Xlib's way).
//
// update() handles the window's events: a key going down (or repeating) puts
// its keystroke into the key buffer, except Alt+Enter, which toggles full screen;
// closing the window sets closeRequested(). It draws when a drawing is due
// (nextDrawing()), and wants to be called again for its own sake only when the window
// needs drawing or its events cannot be waited for (eventDescriptor()).
class SdlWindowPresenter final : public Presenter {
 public:
  explicit SdlWindowPresenter(KeyBuffer& keys);
  ~SdlWindowPresenter() override;

  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override;
  SteadyClock::time_point update(SteadyClock::time_point now) override;

  // The earliest time for the next drawing, at the refresh rate.
  SteadyClock::time_point nextDrawing() const {
    return window_ != nullptr ? nextDraw_ : SteadyClock::time_point::max();
  }
  // Whether the window fills the screen (Alt+Enter).
  bool fullScreen() const;
  // Why show() failed, for the user.
  const std::string& problem() const { return problem_; }
  // Set once the user has closed the window; stays set.
  bool closeRequested() const { return closeRequested_; }
  // Readable when the window system has sent an event (the X connection); -1 when the
  // window is not open or its events cannot be waited for, and update() then wants to be
  // called at the refresh rate to look for them.
  int eventDescriptor() const { return eventDescriptor_; }

 private:
  struct SdlRelease {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
  };
  // SDL's video subsystem, started for as long as it lives.
  class Video {
   public:
    Video();
    ~Video();
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;
    bool started() const { return started_; }

   private:
    bool started_;
  };

  bool open();
  void fitToTheDesktop();
  void close();
  void handleEvents();
  void toggleFullScreen();
  void draw();

  KeyBuffer& keys_;
  std::string problem_;
  struct _XDisplay* xDisplay_ = nullptr;  // the X connection, on X11
  bool closeRequested_ = false;
  std::unique_ptr<Video> video_;
  std::unique_ptr<SDL_Window, SdlRelease> window_;
  std::unique_ptr<SDL_Renderer, SdlRelease> renderer_;
  std::unique_ptr<SDL_Texture, SdlRelease> texture_;
  int eventDescriptor_ = -1;
  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  // The picture as 0xAARRGGBB, converted each refresh, and the one the window shows.
  std::array<std::uint32_t, kFrameBufferSize> picture_{};
  std::array<std::uint32_t, kFrameBufferSize> shownPicture_{};
  bool shownPictureIsCurrent_ = false;
  SteadyClock::duration framePeriod_{};
  SteadyClock::time_point nextDraw_{};
};

}  // namespace orbitals
