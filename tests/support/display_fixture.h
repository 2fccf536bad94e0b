// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string_view>

#include "machine/display.h"
#include "machine/null_presenter.h"
#include "support/string_output.h"

namespace orbitals {

// A display in the graphics mode that shows nothing, its standard output read back by the
// test: the console, or (outputIsConsole false) an output redirected to a file.
class DisplayFixture : public testing::Test {
 protected:
  explicit DisplayFixture(bool outputIsConsole = true) : display{presenter, outputIsConsole, output} {}
  void SetUp() override { ASSERT_TRUE(display.enterGraphicsMode()); }

  NullPresenter presenter;
  StringOutput output;
  Display display;
};

// Where the display's next character goes, and in which colour, found as someone looking at
// the screen finds it: one is drawn there (it stays, and the cursor moves past it).
struct NextCharacter {
  int row = 0;
  int column = 0;
  int colour = -1;
  friend bool operator==(const NextCharacter&, const NextCharacter&) = default;
  friend std::ostream& operator<<(std::ostream& out, const NextCharacter& next) {
    return out << "row " << next.row << ", column " << next.column << ", colour " << next.colour;
  }
};

inline NextCharacter drawNextCharacter(Display& display) {
  constexpr char kMarker = '\x04';  // a diamond, which no test writes
  auto isMarker = [&display](int row, int column) {
    const auto drawn = display.characterAt(row, column);
    return drawn && drawn->code == static_cast<unsigned char>(kMarker);
  };
  std::array<bool, kTextRows * kTextColumns> markedBefore{};
  for (int row = 1; row <= kTextRows; ++row)
    for (int column = 1; column <= kTextColumns; ++column)
      markedBefore[(row - 1) * kTextColumns + column - 1] = isMarker(row, column);
  display.writeConsoleText(std::string_view(&kMarker, 1));
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kTextColumns; ++column) {
      if (!markedBefore[(row - 1) * kTextColumns + column - 1] && isMarker(row, column))
        return {row, column, display.characterAt(row, column)->colour};
    }
  }
  return {};
}

}  // namespace orbitals
