// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "adapters/terminal/colour_by_sight.h"
#include "adapters/terminal/terminal_capabilities.h"
#include "adapters/terminal/terminal_picture.h"

namespace orbitals {

// Turns the 320 x 200 picture into cells of a terminal with 8 or 16 colours. So few
// colours are too far apart for each cell to take its nearest one: the picture's blues
// would come out as one flat blue. Instead each part of a cell that the symbols can show
// apart (its four quadrants, its two halves, or the cell whole when only blanks can be
// drawn) takes the mean colour of its pixels, shown as a mix of two palette colours,
// the one mix nearest to it by sight (DIN99d) of the shares 0/16 to 16/16, with a penalty
// for mixing colours far apart, which would show as noise; the parts take the two colours
// in the shares by a fixed 4 x 4 pattern (ordered dithering), so that a part of the
// picture that stays the same gives the same cells. A cell then shows the two colours
// most of its parts have; a part of a third colour takes the nearer of the two.
class FewColourCanvas {
 public:
  FewColourCanvas(TerminalColours colours, TerminalSymbols symbols);

  // Fills picture.cells for the picture's width and height from `argb`, 320 x 200 pixels
  // of 0xFFRRGGBB; the colours are indices of the terminal's palette.
  void draw(const std::uint32_t* argb, TerminalPicture& picture);

 private:
  // `second` in `share` of 16 parts, `first` in the rest.
  struct Mix {
    std::uint8_t first;
    std::uint8_t second;
    std::uint8_t share;
  };
  struct Candidate {
    Mix mix;
    Din99d colour;
    double penalty;
  };

  Mix mixFor(std::int32_t rgb);
  void meanColours(const std::uint32_t* argb, int partsAcross, int partsDown);

  TerminalSymbols symbols_;
  std::vector<Din99d> palette_;                  // the terminal's colours, by index
  std::vector<Candidate> candidates_;            // every mix a part may take
  std::unordered_map<std::int32_t, Mix> mixes_;  // 0xRRGGBB: its mix, found once
  std::vector<std::int32_t> means_;              // each part's mean colour, 0xRRGGBB, row by row
};

}  // namespace orbitals
