// SPDX-License-Identifier: MIT
// Shows a known picture in a real window and checks screenshots of the screen:
// every pixel of the picture, read back at its centre, has its palette colour;
// a palette change recolours it; a wider window gets black bars at the sides.
// The window carries the program's icon for the desktop (_NET_WM_ICON).
// Runs under an X server of 1280 x 800 (see window_screenshot.sh); the program's
// thread calls show, changes the palette and restores, as the program does.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "adapters/sdl/sdl_window_presenter.h"
#include "machine/presented_picture.h"
#include "machine/steady_clock.h"
#include "window_icon.h"

namespace orbitals {

namespace {

constexpr int kScreenshotWidth = 1280;
constexpr int kScreenshotHeight = 800;
constexpr const char* kFindWindow = "xdotool search --name '^Orbitals$'";

struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
  std::uint32_t argbAt(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
  }
};

// The next number of a PPM header, past blanks and # comments.
int readHeaderNumber(FILE* file) {
  int c = std::fgetc(file);
  while (c == '#' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
    if (c == '#') {
      while (c != '\n' && c != EOF) c = std::fgetc(file);
    }
    c = std::fgetc(file);
  }
  int number = -1;
  for (; c >= '0' && c <= '9'; c = std::fgetc(file)) number = (number < 0 ? 0 : number * 10) + (c - '0');
  return number;  // the one blank after the number is consumed
}

Image grabScreen() {
  Image image;
  FILE* pipe = popen("xwd -root -silent | convert xwd:- ppm:-", "r");
  if (pipe == nullptr) return image;
  if (std::fgetc(pipe) == 'P' && std::fgetc(pipe) == '6') {
    image.width = readHeaderNumber(pipe);
    image.height = readHeaderNumber(pipe);
  }
  if (image.width > 0 && image.height > 0 && readHeaderNumber(pipe) == 255) {
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (std::fread(image.rgb.data(), 1, image.rgb.size(), pipe) != image.rgb.size()) image.rgb.clear();
  }
  pclose(pipe);
  if (image.rgb.empty()) image.width = image.height = 0;
  return image;
}

// Bars of 40 pixels: indices 1..8 in the upper half, 16..9 in the lower half.
void drawBars(FrameBuffer& pixels) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int bar = x / 40;
      pixels.store(y * kScreenWidth + x, static_cast<std::uint8_t>(y < kScreenHeight / 2 ? 1 + bar : 16 - bar));
    }
  }
}

void loadPalette(Palette& palette) {
  for (int index = 0; index < kPaletteSize; ++index) {
    palette.set(index, {static_cast<std::uint8_t>(index * 7 % 64), static_cast<std::uint8_t>(index * 23 % 64),
                        static_cast<std::uint8_t>(index * 41 % 64)});
  }
}

// The picture as it shows in `place` of the screenshot, sampled at each pixel's centre.
Image readBack(const Image& shot, PictureRect place) {
  Image picture{kScreenWidth, kScreenHeight, std::vector<unsigned char>(kFrameBufferSize * 3)};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int sx = place.x + static_cast<int>((x + 0.5) * place.width / kScreenWidth);
      const int sy = place.y + static_cast<int>((y + 0.5) * place.height / kScreenHeight);
      for (int c = 0; c < 3; ++c) {
        picture.rgb[(static_cast<std::size_t>(y) * kScreenWidth + x) * 3 + c] =
            shot.rgb[(static_cast<std::size_t>(sy) * shot.width + sx) * 3 + c];
      }
    }
  }
  return picture;
}

// The colour a pixel must show, worked out here rather than by the presenter's own conversion.
std::uint32_t expectedColour(const FrameBuffer& pixels, const Palette& palette, int x, int y) {
  const PaletteEntry entry = palette.get(pixels.load(y * kScreenWidth + x));
  auto widened = [](std::uint32_t component) { return (component * 255 + 31) / 63; };
  return 0xFF000000u | widened(entry.r) << 16 | widened(entry.g) << 8 | widened(entry.b);
}

int countWrongPixels(const Image& picture, const FrameBuffer& pixels, const Palette& palette) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t expected = expectedColour(pixels, palette, x, y);
      if (picture.argbAt(x, y) == expected) continue;
      if (wrong++ < 5)
        std::fprintf(stderr, "pixel (%d, %d): %08x instead of %08x\n", x, y, picture.argbAt(x, y), expected);
    }
  }
  return wrong;
}

int countNonBlackColumns(const Image& shot, int fromX, int toX) {
  int count = 0;
  for (int x = fromX; x < toX; ++x) {
    for (int y = 0; y < shot.height; ++y) {
      if (shot.argbAt(x, y) != 0xFF000000u) {
        ++count;
        break;
      }
    }
  }
  return count;
}

void savePpm(const Image& image, const char* path) {
  if (FILE* file = std::fopen(path, "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    std::fwrite(image.rgb.data(), 1, image.rgb.size(), file);
    std::fclose(file);
  }
}

bool checkScreen(const char* what, PictureRect place, const FrameBuffer& pixels, const Palette& palette,
                 const char* savePath) {
  const Image shot = grabScreen();
  if (shot.width != kScreenshotWidth || shot.height != kScreenshotHeight) {
    std::fprintf(stderr, "%s: no screenshot of %d x %d\n", what, kScreenshotWidth, kScreenshotHeight);
    return false;
  }
  const Image picture = readBack(shot, place);
  if (savePath != nullptr) savePpm(picture, savePath);
  const int wrong = countWrongPixels(picture, pixels, palette);
  std::printf("%s: %d of %d pixels wrong\n", what, wrong, kFrameBufferSize);
  return wrong == 0;
}

// The window's _NET_WM_ICON: width, height, then one 0xAARRGGBB number a pixel.
std::vector<std::uint32_t> windowIconProperty() {
  std::vector<std::uint32_t> numbers;
  const std::string command =
      std::string("xprop -notype -f _NET_WM_ICON 32c _NET_WM_ICON -id \"$(") + kFindWindow + ")\"";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return numbers;
  int c = std::fgetc(pipe);
  while (c != EOF && c != '=') c = std::fgetc(pipe);
  unsigned long number = 0;
  while (std::fscanf(pipe, " %lu ,", &number) == 1) numbers.push_back(static_cast<std::uint32_t>(number));
  pclose(pipe);
  return numbers;
}

bool checkIcon() {
  const std::vector<std::uint32_t> property = windowIconProperty();
  std::vector<std::uint32_t> expected{kWindowIconSize, kWindowIconSize};
  for (int pixel = 0; pixel < kWindowIconSize * kWindowIconSize; ++pixel) {
    const std::uint8_t* rgba = &kWindowIconRgba[pixel * 4];
    expected.push_back(std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 |
                       rgba[2]);
  }
  const bool same = property == expected;
  std::printf("icon: %zu numbers, %s\n", property.size(), same ? "the program's" : "NOT the program's");
  return same;
}

}  // namespace

}  // namespace orbitals

int main(int argc, char** argv) {
  using namespace orbitals;
  const char* savePath = argc > 1 ? argv[1] : nullptr;
  auto pixels = std::make_unique<FrameBuffer>();
  Palette palette;
  KeyBuffer keys;
  SdlWindowPresenter presenter(keys);
  // As the run's loop does between the program's steps: updates at the pace the window asks for.
  auto updateFor = [&](std::chrono::milliseconds time) {
    const auto end = SteadyClock::now() + time;
    for (auto now = SteadyClock::now(); now < end; now = SteadyClock::now()) {
      std::this_thread::sleep_until(std::min(presenter.update(now), now + std::chrono::milliseconds(5)));
    }
  };

  drawBars(*pixels);
  loadPalette(palette);
  bool passed = true;
  if (!presenter.show(*pixels, palette)) {
    std::fprintf(stderr, "no window could be opened\n");
    passed = false;
  } else {
    updateFor(std::chrono::milliseconds(300));
    // No window manager: the 960 x 720 window stands in the middle of the screen.
    const PictureRect window{(kScreenshotWidth - 960) / 2, (kScreenshotHeight - 720) / 2, 960, 720};
    passed &= checkScreen("window of 960 x 720", window, *pixels, palette, savePath);
    passed &= checkIcon();

    palette.set(5, {63, 63, 0});
    updateFor(std::chrono::milliseconds(300));
    passed &= checkScreen("after a palette change", window, *pixels, palette, nullptr);

    const std::string resize = std::string(kFindWindow) + " windowmove 0 0 windowsize " +
                               std::to_string(kScreenshotWidth) + ' ' + std::to_string(kScreenshotHeight);
    passed &= std::system(resize.c_str()) == 0;
    updateFor(std::chrono::milliseconds(500));
    const PictureRect wide = fitFourByThree(kScreenshotWidth, kScreenshotHeight);
    passed &= checkScreen("window of 1280 x 800", wide, *pixels, palette, nullptr);
    const Image shot = grabScreen();
    const int barColumns = shot.width == 0 ? -1
                                           : countNonBlackColumns(shot, 0, wide.x) +
                                                 countNonBlackColumns(shot, wide.x + wide.width, shot.width);
    std::printf("bars: %d of %d columns not black\n", barColumns, kScreenshotWidth - wide.width);
    passed &= barColumns == 0;
  }
  presenter.restore();
  if (presenter.closeRequested()) passed = false;
  std::printf("%s\n", passed ? "passed" : "FAILED");
  return passed ? 0 : 1;
}
