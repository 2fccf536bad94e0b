// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "machine/display.h"
#include "machine/null_presenter.h"
#include "support/string_output.h"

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
