// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_canvas.h"

#include <chafa.h>

#include <algorithm>
#include <array>

#include "machine/frame_buffer.h"

extern char** environ;

namespace orbitals {

namespace {

ChafaSymbolTags symbolsFor(TerminalSymbols symbols) {
  switch (symbols) {
    case TerminalSymbols::kBlocksAndQuadrants:
      return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF |
                                          CHAFA_SYMBOL_TAG_QUAD);
    case TerminalSymbols::kHalfBlocks:
      return static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID | CHAFA_SYMBOL_TAG_HALF);
    case TerminalSymbols::kSpaces: return CHAFA_SYMBOL_TAG_SPACE;
  }
  return CHAFA_SYMBOL_TAG_SPACE;
}

// The picture as chafa reads it: r, g, b bytes.
void toRgb(const std::uint32_t* argb, std::vector<std::uint8_t>& rgb) {
  rgb.resize(static_cast<std::size_t>(kFrameBufferSize) * 3);
  for (int i = 0; i < kFrameBufferSize; ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(argb[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(argb[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(argb[i]);
  }
}

}  // namespace

void TerminalCanvas::CanvasRelease::operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }

TerminalCanvas::TerminalCanvas(TerminalColours colours, TerminalSymbols symbols)
    : colours_(colours), symbols_(symbols) {
  if (colours == TerminalColours::kIndexed8 || colours == TerminalColours::kIndexed16)
    fewColours_ = std::make_unique<FewColourCanvas>(colours, symbols);
}

TerminalCanvas::~TerminalCanvas() = default;

void TerminalCanvas::draw(const std::uint32_t* argb, TerminalPicture& picture) {
  if (fewColours_) {
    fewColours_->draw(argb, picture);
    return;
  }
  if (canvas_ == nullptr || width_ != picture.width || height_ != picture.height) {
    // chafa's own worker threads would take cores from the renderer, whose speed is what the program shows.
    chafa_set_n_threads(1);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, symbolsFor(symbols_));
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, picture.width, picture.height);
    // In direct colour whatever the terminal shows: see nearestIndex for indexed colours.
    chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    chafa_canvas_config_set_symbol_map(config, symbols);
    canvas_.reset(chafa_canvas_new(config));
    chafa_canvas_config_unref(config);
    chafa_symbol_map_unref(symbols);
    width_ = picture.width;
    height_ = picture.height;
  }

  toRgb(argb, rgb_);
  chafa_canvas_draw_all_pixels(canvas_.get(), CHAFA_PIXEL_RGB8, rgb_.data(), kScreenWidth, kScreenHeight,
                               kScreenWidth * 3);
  picture.cells.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      TerminalCell& cell = picture.cells[static_cast<std::size_t>(y) * picture.width + x];
      cell.symbol = chafa_canvas_get_char_at(canvas_.get(), x, y);
      gint foreground = 0;
      gint background = 0;
      chafa_canvas_get_colors_at(canvas_.get(), x, y, &foreground, &background);
      // chafa gives no colour (-1) for the part of a cell that its symbol does not show.
      if (foreground < 0) foreground = background;
      if (background < 0) background = foreground;
      cell.foreground = std::max(foreground, 0);
      cell.background = std::max(background, 0);
      if (colours_ != TerminalColours::kDirect) {
        cell.foreground = nearestIndex(cell.foreground);
        cell.background = nearestIndex(cell.background);
      }
    }
  }
}

// Nearest by sight (nearestIndexedColour). chafa's own 256 colours show the picture's dark
// blue (0, 49, 101) as the teal (0, 95, 95), the nearest in RGB, so that the picture is
// mostly teal; this gives the blue (0, 0, 135). Found once for each colour: a picture has
// few, and a redraw mostly the same ones.
int TerminalCanvas::nearestIndex(std::int32_t rgb) {
  if (const auto known = nearestIndices_.find(rgb); known != nearestIndices_.end()) return known->second;
  const int index = nearestIndexedColour(rgb, TerminalColours::kIndexed256);
  nearestIndices_.emplace(rgb, index);
  return index;
}

void SixelImage::Release::operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }
void SixelImage::Release::operator()(ChafaTermInfo* termInfo) const { chafa_term_info_unref(termInfo); }

SixelImage::SixelImage() : termInfo_(chafa_term_db_detect(chafa_term_db_get_default(), environ)) {}

SixelImage::~SixelImage() = default;

std::string SixelImage::draw(const std::uint32_t* argb, int width, int height, int cellWidth, int cellHeight) {
  const int geometry[4] = {width, height, cellWidth, cellHeight};
  if (canvas_ == nullptr || !std::equal(geometry, geometry + 4, geometry_)) {
    chafa_set_n_threads(1);
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, width, height);
    chafa_canvas_config_set_cell_geometry(config, cellWidth, cellHeight);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS);
    canvas_.reset(chafa_canvas_new(config));
    chafa_canvas_config_unref(config);
    std::copy(geometry, geometry + 4, geometry_);
  }
  toRgb(argb, rgb_);
  chafa_canvas_draw_all_pixels(canvas_.get(), CHAFA_PIXEL_RGB8, rgb_.data(), kScreenWidth, kScreenHeight,
                               kScreenWidth * 3);
  GString* printed = chafa_canvas_print(canvas_.get(), termInfo_.get());
  std::string image(printed->str, printed->len);
  g_string_free(printed, TRUE);
  return image;
}

}  // namespace orbitals
