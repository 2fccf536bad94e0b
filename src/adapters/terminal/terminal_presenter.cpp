#include "adapters/terminal/terminal_presenter.h"

#include <chafa.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "adapters/posix/descriptor_output.h"
#include "machine/presented_picture.h"

namespace {

constexpr auto kDrawPeriod = std::chrono::milliseconds(40);
// chafa takes some microseconds per cell; more cells than the picture has pixel
// pairs (two quadrants to a cell) would only cost time.
constexpr int kMostColumns = kScreenWidth / 2;
constexpr int kMostRows = kScreenHeight / 2;

// Alternate screen on, cursor hidden; the first drawing clears it.
constexpr std::string_view kEnterScreen = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kClearScreen = "\x1b[0m\x1b[2J";
constexpr std::string_view kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

void appendUtf8(std::string& text, char32_t symbol) {
  if (symbol < 0x80) {
    text += static_cast<char>(symbol);
  } else if (symbol < 0x800) {
    text += static_cast<char>(0xC0 | symbol >> 6);
    text += static_cast<char>(0x80 | (symbol & 0x3F));
  } else if (symbol < 0x10000) {
    text += static_cast<char>(0xE0 | symbol >> 12);
    text += static_cast<char>(0x80 | (symbol >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (symbol & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | symbol >> 18);
    text += static_cast<char>(0x80 | (symbol >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (symbol >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (symbol & 0x3F));
  }
}

// SGR 38 (foreground) or 48 (background) with a 24-bit colour.
void appendColour(std::string& text, int selector, std::int32_t rgb) {
  text += "\x1b[" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16 & 0xFF) + ';' +
          std::to_string(rgb >> 8 & 0xFF) + ';' + std::to_string(rgb & 0xFF) + 'm';
}

bool samePlace(const TerminalPicture& a, const TerminalPicture& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
         a.cells.size() == b.cells.size();
}

}  // namespace

std::string terminalUpdateText(const TerminalPicture& previous, const TerminalPicture& current) {
  const bool compare = samePlace(previous, current);
  std::string text;
  for (int row = 0; row < current.height; ++row) {
    const TerminalCell* now = &current.cells[static_cast<std::size_t>(row) * current.width];
    int first = 0;
    int last = current.width - 1;
    if (compare) {
      const TerminalCell* before = &previous.cells[static_cast<std::size_t>(row) * current.width];
      while (first <= last && now[first] == before[first]) ++first;
      if (first > last) continue;
      while (now[last] == before[last]) --last;
    }
    text += "\x1b[" + std::to_string(current.top + row + 1) + ';' + std::to_string(current.left + first + 1) + 'H';
    for (int column = first; column <= last; ++column) {
      const TerminalCell& cell = now[column];
      if (column == first || cell.foreground != now[column - 1].foreground) appendColour(text, 38, cell.foreground);
      if (column == first || cell.background != now[column - 1].background) appendColour(text, 48, cell.background);
      appendUtf8(text, cell.symbol);
    }
  }
  return text;
}

PictureRect terminalPicturePlace(int columns, int rows, int pixelWidth, int pixelHeight) {
  // Cells are about twice as high as wide when the terminal does not tell its size in pixels.
  const bool knowsPixels = pixelWidth > 0 && pixelHeight > 0;
  const PictureRect fit = fitFourByThree(std::min(columns, kMostColumns), std::min(rows, kMostRows),
                                         knowsPixels ? static_cast<long long>(pixelWidth) * rows : 1,
                                         knowsPixels ? static_cast<long long>(pixelHeight) * columns : 2);
  const int width = std::max(fit.width, 1);
  const int height = std::max(fit.height, 1);
  return {(columns - width) / 2, (rows - height) / 2, width, height};
}

TerminalPresenter::TerminalPresenter(int fd) : fd_(fd) {}

TerminalPresenter::~TerminalPresenter() { restore(); }

void TerminalPresenter::CanvasRelease::operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }

bool TerminalPresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  pixels_ = &pixels;
  palette_ = &palette;
  if (shown_) return true;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  if (!writeAll(fd_, kEnterScreen)) return false;
  shown_ = true;
  redrawWhole();
  redrawIfChanged();
  nextDraw_ = Clock::now() + kDrawPeriod;
  return true;
}

void TerminalPresenter::restore() {
  if (!shown_) return;
  writeAll(fd_, kLeaveScreen);
  shown_ = false;
  canvas_.reset();
}

void TerminalPresenter::redrawWhole() {
  screen_ = {};
  picture_.clear();
}

Presenter::Clock::time_point TerminalPresenter::update(Clock::time_point now) {
  if (!shown_) return Clock::time_point::max();
  // Called before the next drawing is due: the program may have changed the picture since
  // the last one, so the drawing is owed then.
  if (now < nextDraw_) return nextDraw_;
  redrawIfChanged();
  // A large terminal takes long to draw: at least as long again goes to the program.
  const Clock::time_point drawn = Clock::now();
  nextDraw_ = std::max(now + kDrawPeriod, drawn + (drawn - now));
  return Clock::time_point::max();
}

void TerminalPresenter::redrawIfChanged() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return;
  const PictureRect place = terminalPicturePlace(size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel);
  TerminalPicture next{place.x, place.y, place.width, place.height, {}};

  latest_.resize(kFrameBufferSize);
  pictureToArgb(*pixels_, *palette_, latest_.data(), kScreenWidth);
  if (latest_ == picture_ && samePlace(next, screen_)) return;

  if (canvas_ == nullptr || canvasWidth_ != next.width || canvasHeight_ != next.height) {
    // chafa's own worker threads would take cores from the renderer, whose speed is what the program shows.
    chafa_set_n_threads(1);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID |
                                                                       CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, next.width, next.height);
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols);
    canvas_.reset(chafa_canvas_new(config));
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    canvasWidth_ = next.width;
    canvasHeight_ = next.height;
  }

  rgb_.resize(static_cast<std::size_t>(kFrameBufferSize) * 3);
  for (int i = 0; i < kFrameBufferSize; ++i) {
    rgb_[3 * i] = static_cast<std::uint8_t>(latest_[i] >> 16);
    rgb_[3 * i + 1] = static_cast<std::uint8_t>(latest_[i] >> 8);
    rgb_[3 * i + 2] = static_cast<std::uint8_t>(latest_[i]);
  }
  chafa_canvas_draw_all_pixels(canvas_.get(), CHAFA_PIXEL_RGB8, rgb_.data(), kScreenWidth, kScreenHeight, kScreenWidth * 3);
  next.cells.resize(static_cast<std::size_t>(next.width) * next.height);
  for (int y = 0; y < next.height; ++y) {
    for (int x = 0; x < next.width; ++x) {
      TerminalCell& cell = next.cells[static_cast<std::size_t>(y) * next.width + x];
      cell.symbol = chafa_canvas_get_char_at(canvas_.get(), x, y);
      gint foreground = 0;
      gint background = 0;
      chafa_canvas_get_colors_at(canvas_.get(), x, y, &foreground, &background);
      cell.foreground = foreground;
      cell.background = background;
    }
  }

  std::string text = samePlace(next, screen_) ? std::string() : std::string(kClearScreen);
  text += terminalUpdateText(screen_, next);
  if (writeAll(fd_, text)) {
    screen_ = std::move(next);
    std::swap(picture_, latest_);
  } else {
    // What reached the screen is unknown: draw everything next time.
    screen_ = {};
    picture_.clear();
  }
}
