// SPDX-License-Identifier: MIT
#include "adapters/sdl/sdl_window_presenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "adapters/sdl/window_keys.h"
#include "machine/presented_picture.h"
#include "window_icon.h"

namespace orbitals {

namespace {

constexpr int kStartWidth = 960;
constexpr int kStartHeight = 720;
constexpr int kFallbackRefreshRate = 60;

// Only a driver chosen through SDL_VIDEODRIVER, as scripts do, or a desktop
// named by DISPLAY or WAYLAND_DISPLAY, shows a window someone sees. Otherwise
// SDL would settle for a driver whose windows are invisible (offscreen, dummy)
// or take over the graphics device of a console that may not be the user's.
bool driverChosen() { return SDL_getenv("SDL_VIDEODRIVER") != nullptr; }

bool desktopNamed() { return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr; }

// A Wayland display that can be looked for: its socket is in XDG_RUNTIME_DIR unless
// WAYLAND_DISPLAY is a path, and Wayland's library complains on standard error without it.
bool waylandNamed() {
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  return wayland != nullptr && (wayland[0] == '/' || SDL_getenv("XDG_RUNTIME_DIR") != nullptr);
}

// The window system the environment names, for SDL to try alone: without it SDL goes on
// from a failed X server to Wayland, whose library then complains on standard error of a
// missing XDG_RUNTIME_DIR, which has nothing to do with the failure. Both named: SDL's order.
const char* namedDriver() {
  const bool x11 = SDL_getenv("DISPLAY") != nullptr;
  const bool wayland = waylandNamed();
  if (x11 && !wayland) return "x11";
  if (wayland && !x11) return "wayland";
  return nullptr;
}

// What the environment names, for the user: "the X display ':1'", or the like.
std::string namedDesktop() {
  std::string named;
  if (const char* display = SDL_getenv("DISPLAY")) named = "the X display '" + std::string(display) + "'";
  if (waylandNamed())
    named += (named.empty() ? "" : " or ") + std::string("the Wayland display '") + SDL_getenv("WAYLAND_DISPLAY") + "'";
  return named;
}

// Where the window opens (see windowPlace), on the first display: its usable area and its
// bounds as SDL knows them; centred at the start size when SDL knows none.
PictureRect startPlace(const WindowFrame& frame) {
  SDL_Rect bounds{};
  SDL_Rect usable{};
  if (SDL_GetDisplayBounds(0, &bounds) != 0) {
    return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth, kStartHeight};
  }
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = bounds;
  return windowPlace({usable.x, usable.y, usable.w, usable.h}, {bounds.x, bounds.y, bounds.w, bounds.h}, kStartWidth,
                     kStartHeight, frame);
}

bool showsNothing(const char* driver) {
  return driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
         SDL_strcmp(driver, "evdev") == 0;
}

// An error the X server reported for a request of the window's: another program may have
// destroyed the window. Xlib's own handler would print its report and end the process at
// once; the error is noted instead, and the next update() ends the run with it (SDL's
// requests meanwhile fail alike, and go unreported). On the display's thread only.
std::string gXError;

int noteXError(::Display* display, XErrorEvent* error) {
  if (!gXError.empty()) return 0;
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    gXError = "the window was destroyed by another program";
  } else {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    gXError = std::string("the X server refused a request of the window's (") + text + ")";
  }
  return 0;
}

// The connection to the X server is lost (the server has gone, or another program cut the
// window's client off): Xlib ends the process with status 1 when this returns, and the
// terminal gets its mode back at the process's exit (TerminalInput). Only the message is
// the program's own.
int reportConnectionLost(::Display* display) {
  const std::string message = "orbitals: the connection to the X server '" + std::string(DisplayString(display)) +
                              "' is lost: the server has gone, or another program has cut the window off\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
  return 0;
}

// The window's connection to the X server; null for other window systems.
::Display* xDisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// The X connection's descriptor, which turns readable when an event arrives; -1 for other
// window systems.
int eventDescriptorOf(SDL_Window* window) {
  ::Display* display = xDisplayOf(window);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

// Alt+Enter, which the program itself ignores, toggles full screen as DOS boxes did.
bool isAltEnter(const SDL_KeyboardEvent& key) {
  return (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT) != 0;
}

// The icon that the desktop shows for the window (its taskbar entry, the window switcher);
// a window without one is still a window.
void setIcon(SDL_Window* window) {
  // SDL only reads the pixels, which outlive the surface.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize,
                                         32, kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace

void SdlWindowPresenter::SdlRelease::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlWindowPresenter::SdlRelease::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlWindowPresenter::SdlRelease::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

SdlWindowPresenter::Video::Video() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SdlWindowPresenter::Video::~Video() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // SDL keeps per-thread data (its error text) that only its own threads free at their end.
  SDL_TLSCleanup();
}

SdlWindowPresenter::SdlWindowPresenter(KeyBuffer& keys) : keys_(keys) {}

SdlWindowPresenter::~SdlWindowPresenter() { close(); }

bool SdlWindowPresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  pixels_ = &pixels;
  palette_ = &palette;
  if (window_ != nullptr) return true;
  if (!open()) {
    close();
    return false;
  }
  SDL_DisplayMode mode{};
  const int refreshRate = SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0
                              ? mode.refresh_rate
                              : kFallbackRefreshRate;
  framePeriod_ = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::seconds(1)) / refreshRate;
  eventDescriptor_ = eventDescriptorOf(window_.get());
  shownPictureIsCurrent_ = false;
  draw();
  nextDraw_ = SteadyClock::now() + framePeriod_;
  return true;
}

bool SdlWindowPresenter::open() {
  if (!driverChosen() && !desktopNamed()) {
    problem_ = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
  if (!driverChosen() && SDL_getenv("DISPLAY") == nullptr && !waylandNamed()) {
    problem_ = "WAYLAND_DISPLAY names '" + std::string(SDL_getenv("WAYLAND_DISPLAY")) +
               "', but XDG_RUNTIME_DIR, where it would be, is not set";
    return false;
  }
  if (!driverChosen() && namedDriver() != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, namedDriver());
  video_ = std::make_unique<Video>();
  if (!video_->started()) {
    problem_ = driverChosen() ? "SDL's video driver '" + std::string(SDL_getenv("SDL_VIDEODRIVER")) +
                                    "' did not start (" + SDL_GetError() + ")"
                              : namedDesktop() + " cannot be reached";
    return false;
  }
  if (!driverChosen() && showsNothing(SDL_GetCurrentVideoDriver())) {
    problem_ = "SDL found no window system, only its video driver '" +
               std::string(SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "") + "'";
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && SDL_strcmp(driver, "x11") == 0;
  if (x11) {
    gXError.clear();
    XSetErrorHandler(noteXError);
    XSetIOErrorHandler(reportConnectionLost);
  }
  const PictureRect place = startPlace({});
  window_.reset(SDL_CreateWindow("Orbitals", place.x, place.y, place.width, place.height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
  if (window_ == nullptr) {
    problem_ = std::string("SDL could not open a window (") + SDL_GetError() + ")";
    return false;
  }
  setIcon(window_.get());
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
  if (renderer_ == nullptr) {
    problem_ = std::string("SDL could not draw in its window (") + SDL_GetError() + ")";
    return false;
  }
  // After the renderer, which may have made the window anew.
  if (x11) xDisplay_ = xDisplayOf(window_.get());
  fitToTheDesktop();
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                   kScreenHeight));
  return texture_ != nullptr;
}

// The window manager's frame, once it has put one around the window, must fit the desktop
// too: the window is placed again with it, smaller where it would not fit.
void SdlWindowPresenter::fitToTheDesktop() {
  WindowFrame frame;
  SDL_PumpEvents();
  if (SDL_GetWindowBordersSize(window_.get(), &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return;
  if (frame.top == 0 && frame.left == 0 && frame.bottom == 0 && frame.right == 0) return;
  const PictureRect place = startPlace(frame);
  SDL_SetWindowSize(window_.get(), place.width, place.height);
  SDL_SetWindowPosition(window_.get(), place.x, place.y);
}

void SdlWindowPresenter::restore() { close(); }

void SdlWindowPresenter::close() {
  texture_.reset();
  renderer_.reset();
  window_.reset();
  // The X server's answers to those requests, while its errors are still noted here: SDL puts
  // Xlib's own handler back as it shuts down, which would report a destroyed window's and end
  // the process.
  if (xDisplay_ != nullptr) XSync(xDisplay_, False);
  xDisplay_ = nullptr;
  video_.reset();
  eventDescriptor_ = -1;
  // SDL keeps data of its own (its error text) for each thread that calls it, and frees it
  // only for threads it made: the thread that showed the window ends with the run.
  SDL_TLSCleanup();
}

SteadyClock::time_point SdlWindowPresenter::update(SteadyClock::time_point now) {
  if (window_ == nullptr) return SteadyClock::time_point::max();
  if (!gXError.empty()) throw std::runtime_error(gXError);
  handleEvents();
  // At the screen's pace: one drawing a refresh.
  if (now >= nextDraw_) {
    draw();
    nextDraw_ += framePeriod_;
    if (nextDraw_ <= now) nextDraw_ = now + framePeriod_;
    // Drawing may have read events from the window system: they are handled at once.
    handleEvents();
  }
  if (!gXError.empty()) throw std::runtime_error(gXError);
  const bool owed = !shownPictureIsCurrent_;  // the window was exposed or resized meanwhile
  return owed || eventDescriptor_ < 0 ? nextDraw_ : SteadyClock::time_point::max();
}

void SdlWindowPresenter::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closeRequested_ = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      shownPictureIsCurrent_ = false;  // exposed, resized, restored: the window needs drawing
      nextDraw_ = SteadyClock::time_point{};
    } else if (event.type == SDL_KEYDOWN && isAltEnter(event.key)) {
      if (event.key.repeat == 0) toggleFullScreen();
    } else if (event.type == SDL_KEYDOWN) {
      if (auto key = translateWindowKey(event.key)) keys_.push(*key);
    }
  }
}

bool SdlWindowPresenter::fullScreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// The desktop's own size, not a change of video mode: the picture keeps its 4:3 shape and
// its square-edged pixels at any size (see draw).
void SdlWindowPresenter::toggleFullScreen() {
  SDL_SetWindowFullscreen(window_.get(), fullScreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  shownPictureIsCurrent_ = false;
  nextDraw_ = SteadyClock::time_point{};
}

void SdlWindowPresenter::draw() {
  // An unchanged picture is not drawn again: at the final wait the window costs nothing.
  pictureToArgb(*pixels_, *palette_, picture_.data(), kScreenWidth);
  if (shownPictureIsCurrent_ && picture_ == shownPicture_) return;
  shownPicture_ = picture_;
  shownPictureIsCurrent_ = true;
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), nullptr, &texels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(texels) + y * pitch, picture_.data() + y * kScreenWidth,
                  kScreenWidth * sizeof(std::uint32_t));
    }
    SDL_UnlockTexture(texture_.get());
  }
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
  const PictureRect place = fitFourByThree(outputWidth, outputHeight);
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace orbitals
