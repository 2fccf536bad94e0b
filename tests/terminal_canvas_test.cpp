// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adapters/terminal/colour_by_sight.h"
#include "adapters/terminal/terminal_canvas.h"
#include "machine/frame_buffer.h"
#include "support/scoped_variable.h"

namespace orbitals {

namespace {

// Left half one colour, right half another.
std::vector<std::uint32_t> twoHalves(std::uint32_t left, std::uint32_t right) {
  std::vector<std::uint32_t> argb(kFrameBufferSize);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      argb[y * kScreenWidth + x] = 0xFF000000u | (x < kScreenWidth / 2 ? left : right);
  return argb;
}

// The colour a cell shows where its symbol is blank: its background.
std::set<std::int32_t> coloursShown(const TerminalPicture& picture) {
  std::set<std::int32_t> colours;
  for (const TerminalCell& cell : picture.cells) {
    colours.insert(cell.background);
    if (cell.symbol != U' ') colours.insert(cell.foreground);
  }
  return colours;
}

TEST(TerminalCanvas, DirectColoursAreTheRgbOfThePicture) {
  TerminalCanvas canvas(TerminalColours::kDirect, TerminalSymbols::kBlocksAndQuadrants);
  TerminalPicture picture{0, 0, 16, 6, {}};
  canvas.draw(twoHalves(0x0000FF, 0xFFFBFF).data(), picture);
  ASSERT_EQ(picture.cells.size(), 16u * 6u);
  EXPECT_EQ(coloursShown(picture), (std::set<std::int32_t>{0x0000FF, 0xFFFBFF}));
}

TEST(TerminalCanvas, IndexedColoursAreIndicesOfTheTerminalsPalette) {
  struct Case {
    TerminalColours colours;
    std::set<std::int32_t> shown;
  };
  // Pure blue and near white: 21 and 231 of the 240 above the first 16; 4 and 7 of 8.
  for (const Case& c : {Case{TerminalColours::kIndexed256, {21, 231}}, Case{TerminalColours::kIndexed8, {4, 7}}}) {
    TerminalCanvas canvas(c.colours, TerminalSymbols::kBlocksAndQuadrants);
    TerminalPicture picture{0, 0, 16, 6, {}};
    canvas.draw(twoHalves(0x0000FF, 0xFFFBFF).data(), picture);
    EXPECT_EQ(coloursShown(picture), c.shown) << static_cast<int>(c.colours);
  }
}

// The picture's dark blue background, (0, 49, 101), beside its black border: nearest in RGB
// is the teal (0, 95, 95) of index 23 of 256; chafa's own 16 and 8 colours, which stretch
// the picture's contrast, show it cyan. Nearest by sight is the blue (0, 0, 135) of index
// 18; of 8 colours it is black mixed with blue (4), of 16 black with light blue (12).
TEST(TerminalCanvas, InIndexedColoursThePictureKeepsItsHue) {
  struct Case {
    TerminalColours colours;
    std::set<std::int32_t> shown;
  };
  for (const Case& c : {Case{TerminalColours::kIndexed256, {16, 18}}, Case{TerminalColours::kIndexed16, {0, 12}},
                        Case{TerminalColours::kIndexed8, {0, 4}}}) {
    TerminalCanvas canvas(c.colours, TerminalSymbols::kBlocksAndQuadrants);
    TerminalPicture picture{0, 0, 16, 6, {}};
    canvas.draw(twoHalves(0x003165, 0x000000).data(), picture);
    EXPECT_EQ(coloursShown(picture), c.shown) << static_cast<int>(c.colours);
  }
}

// The picture's own ramp, black to (0, 125, 255) to white, from left to right.
std::vector<std::uint32_t> rampFromLeftToRight() {
  std::vector<std::uint32_t> argb(kFrameBufferSize);
  for (int x = 0; x < kScreenWidth; ++x) {
    const int level = x * 256 / kScreenWidth;
    const std::uint32_t rgb = level < 128
                                  ? (level * 125 / 127) << 8 | level * 255 / 127
                                  : ((level - 128) * 255 / 127) << 16 | (125 + (level - 128) * 130 / 127) << 8 | 255;
    for (int y = 0; y < kScreenHeight; ++y) argb[y * kScreenWidth + x] = 0xFF000000u | rgb;
  }
  return argb;
}

// The lightness a cell shows, 0 to 100: its two colours' (DIN99d), in the shares of the
// cell that its symbol gives each.
double lightnessOf(const TerminalCell& cell) {
  const std::u32string quarter = U"\u2596\u2597\u2598\u259D";
  const std::u32string half = U"\u2580\u2584\u258C\u2590\u259A\u259E";
  const std::u32string threeQuarters = U"\u2599\u259B\u259C\u259F";
  const double share = cell.symbol == U'\u2588'                                  ? 1.0
                       : threeQuarters.find(cell.symbol) != std::u32string::npos ? 0.75
                       : half.find(cell.symbol) != std::u32string::npos          ? 0.5
                       : quarter.find(cell.symbol) != std::u32string::npos       ? 0.25
                                                                                 : 0.0;
  return share * din99dOf(indexedColour256(cell.foreground))[0] +
         (1 - share) * din99dOf(indexedColour256(cell.background))[0];
}

// With 8 or 16 colours each cell taking its nearest would show the ramp as three or four
// flat bands; mixed, it is a ramp still: from one band of four columns to the next (the
// pattern's width) the cells grow lighter, in many steps, and all the colours of the ramp
// take part.
TEST(TerminalCanvas, InFewColoursAGradientStaysAGradient) {
  struct Case {
    TerminalColours colours;
    TerminalSymbols symbols;
    std::set<std::int32_t> shown;
  };
  for (const Case& c : {Case{TerminalColours::kIndexed8, TerminalSymbols::kSpaces, {0, 4, 6, 7}},
                        Case{TerminalColours::kIndexed8, TerminalSymbols::kBlocksAndQuadrants, {0, 4, 6, 7}},
                        Case{TerminalColours::kIndexed16, TerminalSymbols::kHalfBlocks, {0, 4, 6, 7, 8, 12, 15}}}) {
    TerminalCanvas canvas(c.colours, c.symbols);
    TerminalPicture picture{0, 0, 64, 24, {}};
    canvas.draw(rampFromLeftToRight().data(), picture);
    EXPECT_EQ(coloursShown(picture), c.shown) << static_cast<int>(c.colours);
    std::vector<double> bands;
    for (int band = 0; band < 16; ++band) {
      double sum = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 4 * band; x < 4 * band + 4; ++x) sum += lightnessOf(picture.cells[y * 64 + x]);
      bands.push_back(sum / 96);
    }
    for (std::size_t band = 1; band < bands.size(); ++band) EXPECT_GE(bands[band], bands[band - 1] - 1) << band;
    EXPECT_GE(std::set<double>(bands.begin(), bands.end()).size(), 12u);
  }
}

TEST(TerminalCanvas, TheSymbolsAreOnlyThoseTheTerminalCanShow) {
  // Stripes finer than a cell ask for every kind of symbol.
  std::vector<std::uint32_t> stripes(kFrameBufferSize);
  for (int i = 0; i < kFrameBufferSize; ++i)
    stripes[i] = (i / 3 + i / kScreenWidth / 5) % 2 != 0 ? 0xFFFFFFFFu : 0xFF000000u;
  struct Case {
    TerminalSymbols symbols;
    std::u32string allowed;
  };
  const Case cases[] = {
      {TerminalSymbols::kSpaces, U" "},
      {TerminalSymbols::kHalfBlocks, U" \u2588\u2580\u2584\u258C\u2590"},
  };
  for (const Case& c : cases) {
    TerminalCanvas canvas(TerminalColours::kDirect, c.symbols);
    TerminalPicture picture{0, 0, 40, 12, {}};
    canvas.draw(stripes.data(), picture);
    for (const TerminalCell& cell : picture.cells)
      ASSERT_NE(c.allowed.find(cell.symbol), std::u32string::npos)
          << std::hex << static_cast<std::uint32_t>(cell.symbol);
  }
}

TEST(TerminalCanvas, ANewSizeGivesCellsOfThatSize) {
  TerminalCanvas canvas(TerminalColours::kDirect, TerminalSymbols::kBlocksAndQuadrants);
  const auto argb = twoHalves(0x000000, 0xFFFFFF);
  TerminalPicture small{0, 0, 8, 3, {}};
  canvas.draw(argb.data(), small);
  TerminalPicture large{0, 0, 64, 24, {}};
  canvas.draw(argb.data(), large);
  ASSERT_EQ(large.cells.size(), 64u * 24u);
  EXPECT_EQ(large.cells[0].background, 0x000000);
  EXPECT_EQ(large.cells[63].background, 0xFFFFFF);
}

TEST(SixelImage, IsOneDeviceControlStringOfThePictureScaledToItsCells) {
  const ScopedVariable sixelTerminal("TERM_PROGRAM", "WezTerm");  // a terminal chafa knows to show sixels
  SixelImage image;
  const auto argb = twoHalves(0x0000FF, 0xFFFBFF);
  const std::string small = image.draw(argb.data(), 20, 6, 8, 16);
  const std::string large = image.draw(argb.data(), 40, 12, 8, 16);
  for (const std::string& text : {small, large}) {
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(0, 2), "\x1bP");
    EXPECT_EQ(text.substr(text.size() - 2), "\x1b\\");
  }
  // Sixels are six pixel rows a band: 6 cells of 16 rows are 16 bands, 12 cells 32.
  EXPECT_EQ(std::count(small.begin(), small.end(), '-'), std::count(large.begin(), large.end(), '-') / 2);
}

}  // namespace

}  // namespace orbitals
