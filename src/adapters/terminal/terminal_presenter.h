#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine/presented_picture.h"
#include "machine/presenter.h"

struct ChafaCanvas;

// One character cell of the terminal picture: a block symbol and its two
// colours, 0xRRGGBB each.
struct TerminalCell {
  char32_t symbol = U' ';
  std::int32_t foreground = 0;
  std::int32_t background = 0;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

// The cells of a picture placed at column `left`, row `top` (0-based) of the screen.
struct TerminalPicture {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<TerminalCell> cells;  // width * height, row by row
};

// The bytes that turn the screen showing `previous` into one showing
// `current`: for each row, the cursor is put on its first changed cell and
// the cells up to its last changed one are rewritten in 24-bit colour. Nothing
// when nothing changed; every cell when `previous` has another place or size.
std::string terminalUpdateText(const TerminalPicture& previous, const TerminalPicture& current);

// Where the picture goes on a terminal of columns x rows cells (and, when the
// terminal tells it, pixelWidth x pixelHeight pixels): as large as fits in a
// 4:3 shape, but no more than 160 x 100 cells, centred.
PictureRect terminalPicturePlace(int columns, int rows, int pixelWidth, int pixelHeight);

// Shows the picture on a terminal, in the terminal's alternate screen with the
// cursor hidden, as 24-bit colour half-block and quadrant symbols chosen by
// chafa. The picture keeps its 4:3 shape as far as the cells allow and is
// fitted to the terminal's size at every redraw (terminalPicturePlace). It is redrawn at most 25
// times a second, and in at most half of the time, only when the picture, the
// palette or the terminal's size changed; only the changed cells are sent.
//
// show() fails when `fd` is not a terminal. restore() leaves the alternate
// screen and shows the cursor again, giving back the screen as it was. The
// terminal's input is not touched. Write errors are ignored.
class TerminalPresenter final : public Presenter {
 public:
  explicit TerminalPresenter(int fd = 1);
  ~TerminalPresenter() override;

  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override;
  Clock::time_point update(Clock::time_point now) override;
  // The terminal changed its size or was given back to us: the next update draws it whole.
  void redrawWhole();

 private:
  struct CanvasRelease {
    void operator()(ChafaCanvas* canvas) const;
  };

  void redrawIfChanged();

  int fd_;
  bool shown_ = false;
  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  std::vector<std::uint32_t> picture_;  // the picture drawn last, 0xFFRRGGBB
  std::vector<std::uint32_t> latest_;   // the picture as it is now
  std::vector<std::uint8_t> rgb_;       // latest_ as bytes for chafa
  TerminalPicture screen_;              // what the terminal shows now
  std::unique_ptr<ChafaCanvas, CanvasRelease> canvas_;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
  Clock::time_point nextDraw_{};
};
