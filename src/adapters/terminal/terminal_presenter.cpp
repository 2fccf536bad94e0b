// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_presenter.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "adapters/posix/descriptor_output.h"
#include "adapters/terminal/controlling_terminal.h"

namespace orbitals {

namespace {

// A screen's refresh: a terminal cannot show more, and the user cannot see more.
constexpr auto kDrawPeriod = std::chrono::microseconds(16'667);
// chafa takes some microseconds per cell; more cells than the picture has pixel
// pairs (two quadrants to a cell) would only cost time.
constexpr int kMostColumns = kScreenWidth / 2;
constexpr int kMostRows = kScreenHeight / 2;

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

bool samePlace(const TerminalPicture& a, const TerminalPicture& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

}  // namespace

std::string terminalUpdateText(const TerminalPicture& previous, const TerminalPicture& current,
                               const TerminalCapabilities& terminal) {
  const bool compare = samePlace(previous, current) && previous.cells.size() == current.cells.size();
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
    text += terminal.moveCursor(current.top + row, current.left + first);
    for (int column = first; column <= last; ++column) {
      const TerminalCell& cell = now[column];
      if (column == first || cell.foreground != now[column - 1].foreground)
        text += terminal.foreground(cell.foreground);
      if (column == first || cell.background != now[column - 1].background)
        text += terminal.background(cell.background);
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

TerminalPresenter::TerminalPresenter(int fd, TerminalEnvironment environment)
    : fd_(fd), environment_(std::move(environment)) {}

TerminalPresenter::~TerminalPresenter() { restore(); }

bool TerminalPresenter::show(const FrameBuffer& pixels, const Palette& palette) {
  pixels_ = &pixels;
  palette_ = &palette;
  if (shown_) return true;
  if (fd_ < 0 || isatty(fd_) != 1) return false;
  if (!terminal_) {
    TerminalDescription description = describeTerminal(environment_);
    if (!description.capabilities) {
      problem_ = std::move(description.problem);
      return false;
    }
    terminal_ = std::move(description.capabilities);
    canvas_ = std::make_unique<TerminalCanvas>(terminal_->colours, terminal_->symbols);
    if (terminal_->pixels == TerminalPixels::kSixel) sixels_ = std::make_unique<SixelImage>();
  }
  if (!write(terminal_->enterScreen + terminal_->hideCursor)) return false;
  shown_ = true;
  turnEchoOff();
  redrawWhole();
  redrawIfChanged();
  nextDraw_ = SteadyClock::now() + kDrawPeriod;
  return true;
}

void TerminalPresenter::restore() {
  if (!shown_) return;
  if (!suspended_) suspend();
  shown_ = false;
  suspended_ = false;
}

void TerminalPresenter::suspend() {
  if (!shown_ || suspended_) return;
  write(terminal_->resetAttributes + terminal_->showCursor + terminal_->leaveScreen);
  giveEchoBack();
  suspended_ = true;
}

void TerminalPresenter::resume() {
  if (!shown_) return;
  if (suspended_) write(terminal_->enterScreen + terminal_->hideCursor);
  suspended_ = false;
  turnEchoOff();
  redrawWhole();
  nextDraw_ = SteadyClock::time_point{};
}

void TerminalPresenter::redrawWhole() {
  screen_ = {};
  fitted_ = {};
  picture_.clear();
}

SteadyClock::time_point TerminalPresenter::update(SteadyClock::time_point now) {
  if (!shown_ || suspended_) return SteadyClock::time_point::max();
  // A drawing is written whole before the next begins: a terminal slower to take it than
  // the refresh sets the pace itself.
  if (now >= nextDraw_) {
    redrawIfChanged();
    nextDraw_ = now + kDrawPeriod;
  }
  const bool owed = picture_.empty();  // redrawWhole() since the last drawing
  return owed ? nextDraw_ : SteadyClock::time_point::max();
}

std::uint32_t TerminalPresenter::rgbOfIndex(std::uint8_t index) const {
  return argbOf(palette_->get(index)) & 0xFFFFFFu;
}

void TerminalPresenter::redrawIfChanged() {
  const TerminalSize size = terminalSize(fd_);
  const bool sixels = sixels_ != nullptr && size.pixelWidth > 0 && size.pixelHeight > 0;
  // An image that reaches the bottom row scrolls the screen when the cursor moves past it.
  const int rows = sixels ? std::max(size.rows - 1, 1) : size.rows;
  const PictureRect place =
      terminalPicturePlace(size.columns, rows, size.pixelWidth, size.pixelHeight * rows / size.rows);
  TerminalPicture next{place.x, place.y, place.width, place.height, {}};

  latest_.resize(kFrameBufferSize);
  pictureToArgb(*pixels_, *palette_, latest_.data(), kScreenWidth);
  if (latest_ == picture_ && place == fitted_) return;

  std::string text;
  if (sixels) {
    // True pixels: the glyphs of the text are legible in them, and the image is sent whole.
    if (!samePlace(next, screen_)) text = terminal_->resetAttributes + terminal_->clearScreen;
    text += terminal_->moveCursor(next.top, next.left);
    text += sixels_->draw(latest_.data(), next.width, next.height, size.pixelWidth / size.columns,
                          size.pixelHeight / size.rows);
  } else {
    if (characterAt_) {
      withoutText_ = latest_;
      eraseText(withoutText_.data(), characterAt_, 0xFF000000u | rgbOfIndex(0));
      canvas_->draw(withoutText_.data(), next);
      overlayText(next, size.columns, characterAt_, [this](std::uint8_t index) {
        return terminal_->colourFor(static_cast<std::int32_t>(rgbOfIndex(index)));
      });
    } else {
      canvas_->draw(latest_.data(), next);
    }
    // Known only now, as the text may have widened the picture: a picture in another place or
    // of another size is drawn whole, on a cleared screen.
    const bool moved = !samePlace(next, screen_);
    if (moved) text = terminal_->resetAttributes + terminal_->clearScreen;
    text += terminalUpdateText(moved ? TerminalPicture{} : screen_, next, *terminal_);
  }
  if (write(text)) {
    screen_ = std::move(next);
    fitted_ = place;
    std::swap(picture_, latest_);
  } else {
    // What reached the screen is unknown: draw everything next time.
    redrawWhole();
  }
}

bool TerminalPresenter::write(std::string_view bytes) { return writeAll(fd_, bytes); }

// Only the echo: the terminal's line editing and its signal keys (Ctrl+C, Ctrl+Z) stay as
// the user has them, since its keys are not the program's.
void TerminalPresenter::turnEchoOff() {
  constexpr tcflag_t kEchoFlags = ECHO | ECHONL;
  termios mode{};
  // Looked at each time: after a stop, the shell may have given the terminal its echo back.
  if (tcgetattr(fd_, &mode) != 0 || (mode.c_lflag & kEchoFlags) == 0) return;
  const tcflag_t echoing = mode.c_lflag & kEchoFlags;
  mode.c_lflag &= ~kEchoFlags;
  if (tcsetattr(fd_, TCSANOW, &mode) == 0) echoTurnedOff_ |= echoing;
}

// What was typed there while the picture was shown went unseen and was meant for the picture,
// not for the shell, which would read it next (an Enter would run a command): it goes.
void TerminalPresenter::giveEchoBack() {
  termios mode{};
  if (echoTurnedOff_ == 0 || tcgetattr(fd_, &mode) != 0) return;
  tcflush(fd_, TCIFLUSH);
  mode.c_lflag |= echoTurnedOff_;
  if (tcsetattr(fd_, TCSANOW, &mode) == 0) echoTurnedOff_ = 0;
}

}  // namespace orbitals
