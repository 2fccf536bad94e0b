// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapters/terminal/few_colour_canvas.h"
#include "adapters/terminal/terminal_capabilities.h"
#include "adapters/terminal/terminal_picture.h"

struct ChafaCanvas;
struct ChafaTermInfo;

namespace orbitals {

// Turns the 320 x 200 picture into terminal cells, in the symbols and the colours the
// terminal can show: with chafa in direct colours (a cell's colours 0xRRGGBB) and in 256
// (indices of the palette, the nearest by sight of the 240 above the first 16, which users
// often change); dithered in 8 or 16 colours (see FewColourCanvas).
class TerminalCanvas {
 public:
  TerminalCanvas(TerminalColours colours, TerminalSymbols symbols);
  ~TerminalCanvas();
  TerminalCanvas(const TerminalCanvas&) = delete;
  TerminalCanvas& operator=(const TerminalCanvas&) = delete;

  // Fills picture.cells for the picture's width and height from `argb`, 320 x 200 pixels
  // of 0xFFRRGGBB.
  void draw(const std::uint32_t* argb, TerminalPicture& picture);

 private:
  struct CanvasRelease {
    void operator()(ChafaCanvas* canvas) const;
  };

  int nearestIndex(std::int32_t rgb);

  TerminalColours colours_;
  TerminalSymbols symbols_;
  std::unique_ptr<FewColourCanvas> fewColours_;  // with 8 or 16 colours
  std::unique_ptr<ChafaCanvas, CanvasRelease> canvas_;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;                         // the picture as bytes for chafa
  std::unordered_map<std::int32_t, int> nearestIndices_;  // 0xRRGGBB: its index
};

// The picture as one sixel image in chafa's encoding, for a terminal that shows sixels.
class SixelImage {
 public:
  SixelImage();
  ~SixelImage();
  SixelImage(const SixelImage&) = delete;
  SixelImage& operator=(const SixelImage&) = delete;

  // The image of `argb` (320 x 200 pixels of 0xFFRRGGBB) filling width x height cells of
  // cellWidth x cellHeight pixels, to be sent with the cursor on its top-left cell.
  std::string draw(const std::uint32_t* argb, int width, int height, int cellWidth, int cellHeight);

 private:
  struct Release {
    void operator()(ChafaCanvas* canvas) const;
    void operator()(ChafaTermInfo* termInfo) const;
  };

  std::unique_ptr<ChafaTermInfo, Release> termInfo_;
  std::unique_ptr<ChafaCanvas, Release> canvas_;
  int geometry_[4] = {0, 0, 0, 0};  // width, height, cellWidth, cellHeight of canvas_
  std::vector<std::uint8_t> rgb_;
};

}  // namespace orbitals
