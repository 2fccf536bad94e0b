// SPDX-License-Identifier: MIT
#pragma once

#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/terminal/terminal_canvas.h"
#include "adapters/terminal/terminal_capabilities.h"
#include "adapters/terminal/terminal_picture.h"
#include "adapters/terminal/terminal_text.h"
#include "machine/presented_picture.h"
#include "machine/presenter.h"

namespace orbitals {

// The bytes that turn the screen showing `previous` into one showing `current`, in the
// terminal's own sequences: for each row, the cursor is put on its first changed cell and
// the cells up to its last changed one are rewritten. Nothing when nothing changed; every
// cell when `previous` has another place or size.
std::string terminalUpdateText(const TerminalPicture& previous, const TerminalPicture& current,
                               const TerminalCapabilities& terminal);

// Where the picture goes on a terminal of columns x rows cells (and, when the
// terminal tells it, pixelWidth x pixelHeight pixels): as large as fits in a
// 4:3 shape, but no more than 160 x 100 cells, centred.
PictureRect terminalPicturePlace(int columns, int rows, int pixelWidth, int pixelHeight);

// Shows the picture on a terminal as its terminfo description and the locale allow (see
// TerminalCapabilities): on its alternate screen with the cursor hidden, in block symbols
// chosen by chafa, with the text the display drew written over it as the terminal's own
// characters (see overlayText), so that it can be read at any size; on a terminal known
// to show sixels that tells its size in pixels, as one sixel image. The picture keeps its
// 4:3 shape as far as the cells allow and is fitted to the terminal's size at every
// redraw. It is redrawn at most 60 times a second, or as fast as the terminal takes it
// when that is slower, and only when the picture, the palette or the terminal's size
// changed; only the changed cells are sent. A terminal that reports no size is taken to
// be 80 x 24.
//
// show() fails when `fd` is not a terminal, or one that cannot show the picture; problem()
// then says why. restore() leaves the alternate screen and shows the cursor again, giving
// back the screen as it was. The terminal's input is not read here; but when the terminal
// echoes (it is not the keyboard, which keeps its echo off: standard input is redirected),
// its echo is off while the picture is shown, so that keys typed there do not show over it,
// and what was typed there is discarded whenever the terminal is given back (restore() and
// suspend()), so that the shell does not take it as a command.
class TerminalPresenter final : public Presenter {
 public:
  // fd: the terminal to draw on, -1 for none; environment: what the process knows of it.
  explicit TerminalPresenter(int fd = 1, TerminalEnvironment environment = environmentOfThisProcess());
  ~TerminalPresenter() override;

  bool show(const FrameBuffer& pixels, const Palette& palette) override;
  void restore() override;
  // Draws when a drawing is due (nextDrawing()); wants to be called again for its own sake
  // only when the picture is to be drawn whole.
  SteadyClock::time_point update(SteadyClock::time_point now) override;
  // The earliest time for the next drawing.
  SteadyClock::time_point nextDrawing() const {
    return shown_ && !suspended_ ? nextDraw_ : SteadyClock::time_point::max();
  }
  // The terminal changed its size or was given back to us: the next update draws it whole.
  void redrawWhole();
  // The program is about to stop: the terminal's normal screen and cursor come back until
  // resume() takes them again. resume() draws the picture whole, also after a stop that
  // came without suspend() (SIGSTOP). Each does nothing unless shown.
  void suspend();
  void resume();
  // Where the display's text comes from; without it only the glyphs' pixels show the text.
  void showTextOf(DrawnCharacterAt characterAt) { characterAt_ = std::move(characterAt); }
  // The terminal it draws on.
  int descriptor() const { return fd_; }
  // Why show() failed, for the user; empty when there is no terminal at all.
  const std::string& problem() const { return problem_; }

 private:
  void redrawIfChanged();
  std::uint32_t rgbOfIndex(std::uint8_t index) const;
  bool write(std::string_view bytes);
  void turnEchoOff();
  void giveEchoBack();

  int fd_;
  TerminalEnvironment environment_;
  std::optional<TerminalCapabilities> terminal_;
  std::unique_ptr<TerminalCanvas> canvas_;
  std::unique_ptr<SixelImage> sixels_;  // for a terminal that shows sixels
  DrawnCharacterAt characterAt_;
  std::string problem_;
  bool shown_ = false;
  bool suspended_ = false;
  tcflag_t echoTurnedOff_ = 0;  // the echo flags that turnEchoOff cleared
  const FrameBuffer* pixels_ = nullptr;
  const Palette* palette_ = nullptr;
  std::vector<std::uint32_t> picture_;      // the picture drawn last, 0xFFRRGGBB
  std::vector<std::uint32_t> latest_;       // the picture as it is now
  std::vector<std::uint32_t> withoutText_;  // latest_ with the text's cells blank
  TerminalPicture screen_;                  // what the terminal shows now
  PictureRect fitted_;                      // where the picture was fitted then, before its text widened it
  SteadyClock::time_point nextDraw_{};
};

}  // namespace orbitals
