// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adapters/terminal/terminal_canvas.h"
#include "machine/frame_buffer.h"
#include "support/scoped_variable.h"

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
// 18, and blue (4) of 16 or 8.
TEST(TerminalCanvas, InIndexedColoursThePictureKeepsItsHue) {
  struct Case {
    TerminalColours colours;
    std::set<std::int32_t> shown;
  };
  for (const Case& c : {Case{TerminalColours::kIndexed256, {16, 18}}, Case{TerminalColours::kIndexed16, {0, 4}},
                        Case{TerminalColours::kIndexed8, {0, 4}}}) {
    TerminalCanvas canvas(c.colours, TerminalSymbols::kBlocksAndQuadrants);
    TerminalPicture picture{0, 0, 16, 6, {}};
    canvas.draw(twoHalves(0x003165, 0x000000).data(), picture);
    EXPECT_EQ(coloursShown(picture), c.shown) << static_cast<int>(c.colours);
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
