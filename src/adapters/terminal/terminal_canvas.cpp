// SPDX-License-Identifier: MIT
#include "adapters/terminal/terminal_canvas.h"

#include <chafa.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "machine/frame_buffer.h"

namespace {

// The entries of the terminal's palette that a cell may take: in 256 colours the 240 above
// the first 16, which users often change; with 16 or 8 colours there are no others.
struct PaletteIndices {
  int first;
  int end;
};

PaletteIndices paletteIndicesFor(TerminalColours colours) {
  switch (colours) {
    case TerminalColours::kIndexed256: return {16, 256};
    case TerminalColours::kIndexed16: return {0, 16};
    case TerminalColours::kIndexed8:
    case TerminalColours::kDirect: break;  // direct colours are never looked up
  }
  return {0, 8};
}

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

// An sRGB colour in DIN99d, a colour space in which distance follows what the eye tells
// apart (chafa offers it too, but then takes three to five times as long to draw).
std::array<double, 3> din99dOf(std::int32_t rgb) {
  auto linear = [](int component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  const double r = linear(rgb >> 16 & 0xFF);
  const double g = linear(rgb >> 8 & 0xFF);
  const double b = linear(rgb & 0xFF);
  const double z = 0.0193 * r + 0.1192 * g + 0.9505 * b;
  const double x = 1.12 * (0.4124 * r + 0.3576 * g + 0.1805 * b) - 0.12 * z;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  // CIELAB of the adjusted X, Y, Z (D65 white), then DIN99d's own lightness, chroma and hue.
  auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
  const double lightness = 116.0 * f(y) - 16.0;
  const double a = 500.0 * (f(x / 0.95047) - f(y));
  const double bLab = 200.0 * (f(y) - f(z / 1.08883));
  const double turn = 50.0 * std::acos(-1.0) / 180.0;
  const double e = a * std::cos(turn) + bLab * std::sin(turn);
  const double fAxis = 1.14 * (bLab * std::cos(turn) - a * std::sin(turn));
  const double chroma = 22.5 * std::log1p(0.06 * std::hypot(e, fAxis));
  const double hue = std::atan2(fAxis, e) + turn;
  return {325.22 * std::log1p(0.0036 * lightness), chroma * std::cos(hue), chroma * std::sin(hue)};
}

}  // namespace

extern char** environ;

void TerminalCanvas::CanvasRelease::operator()(ChafaCanvas* canvas) const { chafa_canvas_unref(canvas); }

TerminalCanvas::TerminalCanvas(TerminalColours colours, TerminalSymbols symbols)
    : colours_(colours), symbols_(symbols) {}

TerminalCanvas::~TerminalCanvas() = default;

void TerminalCanvas::draw(const std::uint32_t* argb, TerminalPicture& picture) {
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

// Nearest by sight, in DIN99d. chafa's own indexed modes show the picture's dark blue
// (0, 49, 101) as teal (0, 95, 95) of 256 colours (nearest in RGB) and as cyan of 16 or 8
// (they stretch the picture's contrast first), so that the picture is mostly teal or cyan;
// this gives blue: (0, 0, 135) of 256, (0, 0, 238) of 16 or 8. Found once for each colour:
// a picture has few, and a redraw mostly the same ones.
int TerminalCanvas::nearestIndex(std::int32_t rgb) {
  if (const auto known = nearestIndices_.find(rgb); known != nearestIndices_.end()) return known->second;
  const PaletteIndices indices = paletteIndicesFor(colours_);
  if (paletteDin99d_.empty()) {
    for (int index = indices.first; index < indices.end; ++index)
      paletteDin99d_.push_back(din99dOf(indexedColour256(index)));
  }
  const std::array<double, 3> colour = din99dOf(rgb);
  auto distanceTo = [&colour](const std::array<double, 3>& entry) {
    return (colour[0] - entry[0]) * (colour[0] - entry[0]) + (colour[1] - entry[1]) * (colour[1] - entry[1]) +
           (colour[2] - entry[2]) * (colour[2] - entry[2]);
  };
  std::size_t nearest = 0;
  for (std::size_t entry = 1; entry < paletteDin99d_.size(); ++entry) {
    if (distanceTo(paletteDin99d_[entry]) < distanceTo(paletteDin99d_[nearest])) nearest = entry;
  }
  const int index = indices.first + static_cast<int>(nearest);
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
