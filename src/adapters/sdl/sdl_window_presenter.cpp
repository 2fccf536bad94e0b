#include "adapters/sdl/sdl_window_presenter.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "machine/presented_picture.h"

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

bool showsNothing(const char* driver) {
  return driver == nullptr || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
         SDL_strcmp(driver, "evdev") == 0;
}

}  // namespace

SdlWindowPresenter::SdlWindowPresenter(KeyDown onKeyDown) : onKeyDown_(std::move(onKeyDown)) {}

SdlWindowPresenter::~SdlWindowPresenter() { close(); }

bool SdlWindowPresenter::showOnMainThread(const FrameBuffer& pixels, const Palette& palette) {
  pixels_ = &pixels;
  palette_ = &palette;
  if (window_ != nullptr) return true;

  if (!driverChosen() && !desktopNamed()) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  videoStarted_ = true;
  if (!driverChosen() && showsNothing(SDL_GetCurrentVideoDriver())) {
    close();
    return false;
  }
  window_ = SDL_CreateWindow("Orbitals", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kStartWidth, kStartHeight,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                 kScreenHeight);
  }
  if (texture_ == nullptr) {
    close();
    return false;
  }

  SDL_DisplayMode mode{};
  const int refreshRate = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                              ? mode.refresh_rate
                              : kFallbackRefreshRate;
  framePeriod_ = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / refreshRate;
  shownPictureIsCurrent_ = false;
  draw();
  nextDraw_ = Clock::now() + framePeriod_;
  return true;
}

void SdlWindowPresenter::restoreOnMainThread() { close(); }

void SdlWindowPresenter::close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  videoStarted_ = false;
}

MainThreadPresenter::Clock::time_point SdlWindowPresenter::update(Clock::time_point now) {
  if (window_ == nullptr) return Clock::time_point::max();
  handleEvents();
  if (now >= nextDraw_) {
    draw();
    nextDraw_ += framePeriod_;
    if (nextDraw_ <= now) nextDraw_ = now + framePeriod_;
  }
  return nextDraw_;
}

void SdlWindowPresenter::handleEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    if (event.type == SDL_QUIT) {
      closeRequested_.store(true);
    } else if (event.type == SDL_WINDOWEVENT) {
      shownPictureIsCurrent_ = false;  // exposed, resized, restored: the window needs drawing
    } else if (event.type == SDL_KEYDOWN && onKeyDown_) {
      onKeyDown_(event.key);
    }
  }
}

void SdlWindowPresenter::draw() {
  // An unchanged picture is not drawn again: at the final wait the window costs nothing.
  pictureToArgb(*pixels_, *palette_, picture_.data(), kScreenWidth);
  if (shownPictureIsCurrent_ && picture_ == shownPicture_) return;
  shownPicture_ = picture_;
  shownPictureIsCurrent_ = true;
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) == 0) {
    for (int y = 0; y < kScreenHeight; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(texels) + y * pitch, picture_.data() + y * kScreenWidth,
                  kScreenWidth * sizeof(std::uint32_t));
    }
    SDL_UnlockTexture(texture_);
  }
  int outputWidth = 0;
  int outputHeight = 0;
  SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
  const PictureRect place = fitFourByThree(outputWidth, outputHeight);
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}
