// SPDX-License-Identifier: MIT
#include "adapters/terminal/few_colour_canvas.h"

#include <algorithm>
#include <array>

#include "machine/frame_buffer.h"

namespace orbitals {

namespace {

constexpr int kShares = 16;
// How much a mix pays for the distance between its two colours: enough that the picture's
// dark blue mixes black with blue rather than, say, blue with a far green.
constexpr double kSpreadPenalty = 0.1;

// The order in which the parts of a 4 x 4 square take the second colour of their mix.
constexpr int kThresholds[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The quadrant symbol of each set of quadrants shown in the foreground: bit 0 upper left,
// 1 upper right, 2 lower left, 3 lower right.
constexpr char32_t kQuadrantSymbols[16] = {
    U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
    U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
};
// The same for the upper and lower half.
constexpr char32_t kHalfSymbols[4] = {U' ', U'\u2580', U'\u2584', U'\u2588'};

int paletteSizeFor(TerminalColours colours) { return colours == TerminalColours::kIndexed16 ? 16 : 8; }

int partsAcrossFor(TerminalSymbols symbols) { return symbols == TerminalSymbols::kBlocksAndQuadrants ? 2 : 1; }
int partsDownFor(TerminalSymbols symbols) { return symbols == TerminalSymbols::kSpaces ? 1 : 2; }

}  // namespace

FewColourCanvas::FewColourCanvas(TerminalColours colours, TerminalSymbols symbols) : symbols_(symbols) {
  const int size = paletteSizeFor(colours);
  for (int index = 0; index < size; ++index) palette_.push_back(din99dOf(indexedColour256(index)));
  for (int first = 0; first < size; ++first) {
    candidates_.push_back(
        {{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first), 0}, palette_[first], 0});
    const std::int32_t a = indexedColour256(first);
    for (int second = first + 1; second < size; ++second) {
      const std::int32_t b = indexedColour256(second);
      const double penalty = kSpreadPenalty * squaredDistance(palette_[first], palette_[second]);
      for (int share = 1; share < kShares; ++share) {
        // Mixed as the components are stored: a fine pattern looks so on a screen.
        std::array<double, 3> mixed{};
        for (int component = 0; component < 3; ++component) {
          const int shift = 16 - 8 * component;
          mixed[component] =
              ((kShares - share) * (a >> shift & 0xFF) + share * (b >> shift & 0xFF)) / static_cast<double>(kShares);
        }
        candidates_.push_back(
            {{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), static_cast<std::uint8_t>(share)},
             din99dOf(mixed),
             penalty});
      }
    }
  }
}

FewColourCanvas::Mix FewColourCanvas::mixFor(std::int32_t rgb) {
  if (const auto known = mixes_.find(rgb); known != mixes_.end()) return known->second;
  const Din99d colour = din99dOf(rgb);
  const Candidate* best = &candidates_.front();
  double bestError = squaredDistance(colour, best->colour) + best->penalty;
  for (const Candidate& candidate : candidates_) {
    const double error = squaredDistance(colour, candidate.colour) + candidate.penalty;
    if (error < bestError) {
      bestError = error;
      best = &candidate;
    }
  }
  mixes_.emplace(rgb, best->mix);
  return best->mix;
}

// The mean of the pixels of each part, on a grid of width x partsAcross by height x partsDown.
void FewColourCanvas::meanColours(const std::uint32_t* argb, int across, int down) {
  means_.resize(static_cast<std::size_t>(across) * down);
  for (int y = 0; y < down; ++y) {
    const int top = y * kScreenHeight / down;
    const int bottom = (y + 1) * kScreenHeight / down;
    for (int x = 0; x < across; ++x) {
      const int left = x * kScreenWidth / across;
      const int right = (x + 1) * kScreenWidth / across;
      int sums[3] = {0, 0, 0};
      for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
          const std::uint32_t pixel = argb[row * kScreenWidth + column];
          sums[0] += static_cast<int>(pixel >> 16 & 0xFF);
          sums[1] += static_cast<int>(pixel >> 8 & 0xFF);
          sums[2] += static_cast<int>(pixel & 0xFF);
        }
      }
      const int count = (bottom - top) * (right - left);
      std::int32_t mean = 0;
      for (const int sum : sums) mean = mean << 8 | (sum + count / 2) / count;
      means_[static_cast<std::size_t>(y) * across + x] = mean;
    }
  }
}

void FewColourCanvas::draw(const std::uint32_t* argb, TerminalPicture& picture) {
  const int partsAcross = partsAcrossFor(symbols_);
  const int partsDown = partsDownFor(symbols_);
  const int across = picture.width * partsAcross;
  const int down = picture.height * partsDown;
  meanColours(argb, across, down);

  picture.cells.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::array<int, 4> parts{};
      const int partCount = partsAcross * partsDown;
      for (int part = 0; part < partCount; ++part) {
        const int partX = x * partsAcross + part % partsAcross;
        const int partY = y * partsDown + part / partsAcross;
        const Mix mix = mixFor(means_[static_cast<std::size_t>(partY) * across + partX]);
        parts[part] = mix.share > kThresholds[partY % 4][partX % 4] ? mix.second : mix.first;
      }
      // The colour most parts have as the background, the next as the foreground.
      auto count = [&](int colour) { return std::count(parts.begin(), parts.begin() + partCount, colour); };
      int background = parts[0];
      for (int part = 1; part < partCount; ++part)
        if (count(parts[part]) > count(background)) background = parts[part];
      int foreground = background;
      for (int part = 0; part < partCount; ++part) {
        if (parts[part] != background && (foreground == background || count(parts[part]) > count(foreground)))
          foreground = parts[part];
      }
      int shown = 0;  // the parts in the foreground, one bit each
      for (int part = 0; part < partCount; ++part) {
        const bool nearerForeground =
            parts[part] == foreground ||
            (parts[part] != background && squaredDistance(palette_[parts[part]], palette_[foreground]) <
                                              squaredDistance(palette_[parts[part]], palette_[background]));
        if (nearerForeground && foreground != background) shown |= 1 << part;
      }
      const char32_t symbol = symbols_ == TerminalSymbols::kBlocksAndQuadrants ? kQuadrantSymbols[shown]
                              : symbols_ == TerminalSymbols::kHalfBlocks       ? kHalfSymbols[shown]
                                                                               : U' ';
      picture.cells[static_cast<std::size_t>(y) * picture.width + x] = {symbol, foreground, background};
    }
  }
}

}  // namespace orbitals
