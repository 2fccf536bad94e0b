// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "machine/display.h"
#include "machine/null_presenter.h"
#include "machine/pc_font.h"
#include "support/display_fixture.h"
#include "support/string_output.h"

namespace orbitals {

namespace {

// Counts the calls and shows or refuses as told.
class RecordingPresenter final : public Presenter {
 public:
  explicit RecordingPresenter(bool canShow) : canShow_(canShow) {}
  bool show(const FrameBuffer& pixels, const Palette& palette) override {
    ++shows;
    // The addresses are kept so that a test can tell that the display hands over its own frame
    // buffer and palette, not copies.
    shownPixels = &pixels;
    shownPalette = &palette;
    return canShow_;
  }
  void restore() override { ++restores; }
  SteadyClock::time_point update(SteadyClock::time_point) override { return SteadyClock::time_point::max(); }

  int shows = 0;
  int restores = 0;
  const FrameBuffer* shownPixels = nullptr;
  const Palette* shownPalette = nullptr;

 private:
  bool canShow_;
};

// Values run from 1 to 251: offset 250 gives 251 and offset 251 gives 1 again. So no painted pixel
// looks cleared (0) or like text in colour 255, and a picture moved by one text row differs from
// the one before.
std::uint8_t pictureIndex(int offset) { return static_cast<std::uint8_t>(offset % 251 + 1); }

void paintPicture(Display& display) {
  for (int offset = 0; offset < kFrameBufferSize; ++offset) display.frameBuffer().store(offset, pictureIndex(offset));
}

// A copy, so that it can be compared with the screen after later drawing.
FramePixels pixelsOf(const Display& display) {
  FramePixels pixels;
  display.frameBuffer().copyTo(pixels);
  return pixels;
}

std::vector<PaletteEntry> paletteOf(const Display& display) {
  std::vector<PaletteEntry> entries(kPaletteSize);
  for (int index = 0; index < kPaletteSize; ++index) entries[index] = display.palette().get(index);
  return entries;
}

std::uint8_t pixel(const Display& display, int x, int y) { return display.frameBuffer().load(y * kScreenWidth + x); }

// Writes at the current write index, in the order red, green, blue; the third write completes the
// entry.
void writeEntry(Display& display, PaletteEntry entry) {
  display.writePaletteComponent(entry.r);
  display.writePaletteComponent(entry.g);
  display.writePaletteComponent(entry.b);
}

// From row 1 down to `row`.
void moveToRow(Display& display, int row) {
  // Counts from row 1, so the cursor must still be there. Row 24 takes 23 line ends, none of which
  // scrolls.
  for (int from = 1; from < row; ++from) display.endLine();
}

class DisplayTest : public DisplayFixture {};

TEST(DisplayModeTest, EnteringTheModeClearsTheScreenAndResetsCursorAndColour) {
  RecordingPresenter presenter(true);
  StringOutput output;
  Display display(presenter, true, output);
  // Picture, colour and cursor are all moved off their defaults first, or the checks below could
  // not tell a reset from nothing happening.
  paintPicture(display);
  ASSERT_TRUE(display.setTextColour(3));
  display.writeText("xyz");
  display.endLine();

  ASSERT_TRUE(display.enterGraphicsMode());

  EXPECT_EQ(presenter.shows, 1);
  EXPECT_EQ(presenter.shownPixels, &display.frameBuffer());
  EXPECT_EQ(presenter.shownPalette, &display.palette());
  EXPECT_TRUE(display.inGraphicsMode());
  EXPECT_EQ(pixelsOf(display), FramePixels{});
  // The three numbers are row, column and colour.
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{1, 1, 15}));
}

TEST(DisplayModeTest, EnteringTheModeLoadsTheStandardVgaPalette) {
  NullPresenter presenter;
  StringOutput output;
  Display display(presenter, true, output);
  ASSERT_TRUE(display.enterGraphicsMode());

  struct Case {
    int index;
    PaletteEntry entry;
  };
  // Components have six bits, 0 to 63. The cases sample the edges of each block: 16 basic colours,
  // 16 greys from entry 16, then hues that peak at 63 from entry 32, at 28 from 104 and at 16 from
  // 176, and black from 248. Entry 6 is brown, with its green halved to 21.
  const Case cases[] = {
      {0, {0, 0, 0}},      {1, {0, 0, 42}},     {6, {42, 21, 0}},   {7, {42, 42, 42}},  {8, {21, 21, 21}},
      {14, {63, 63, 21}},  {15, {63, 63, 63}},  {16, {0, 0, 0}},    {23, {24, 24, 24}}, {31, {63, 63, 63}},
      {32, {0, 0, 63}},    {36, {63, 0, 63}},   {40, {63, 0, 0}},   {44, {63, 63, 0}},  {48, {0, 63, 0}},
      {52, {0, 63, 63}},   {55, {0, 16, 63}},   {56, {31, 31, 63}}, {80, {45, 45, 63}}, {104, {0, 0, 28}},
      {128, {14, 14, 28}}, {152, {20, 20, 28}}, {176, {0, 0, 16}},  {200, {8, 8, 16}},  {224, {11, 11, 16}},
      {247, {11, 12, 16}}, {248, {0, 0, 0}},    {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const PaletteEntry got = display.palette().get(c.index);
    // The int{} conversions matter for the message: a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(got, c.entry) << "entry " << c.index << " is (" << int{got.r} << ", " << int{got.g} << ", " << int{got.b}
                            << ")";
  }
}

TEST_F(DisplayTest, EnteringTheModeAgainChangesNothing) {
  paintPicture(display);
  display.setPaletteWriteIndex(9);
  writeEntry(display, {1, 2, 3});
  ASSERT_TRUE(display.setTextColour(200));
  display.writeText("ab");
  display.endLine();
  const auto pixels = pixelsOf(display);
  const auto palette = paletteOf(display);

  EXPECT_TRUE(display.enterGraphicsMode());

  EXPECT_EQ(pixelsOf(display), pixels);
  EXPECT_EQ(paletteOf(display), palette);
  // Row 2 and colour 200 are what the steps above left; a reset would give row 1 and colour 15.
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{2, 1, 200}));
}

TEST(DisplayModeTest, PresenterThatCannotShowLeavesEverythingAsItWas) {
  RecordingPresenter presenter(false);
  StringOutput output;
  Display display(presenter, true, output);
  paintPicture(display);
  display.setPaletteWriteIndex(0);
  writeEntry(display, {7, 8, 9});
  ASSERT_TRUE(display.setTextColour(3));
  display.writeText("ab");
  const auto pixels = pixelsOf(display);
  const auto palette = paletteOf(display);

  EXPECT_FALSE(display.enterGraphicsMode());

  EXPECT_FALSE(display.inGraphicsMode());
  EXPECT_EQ(pixelsOf(display), pixels);
  EXPECT_EQ(paletteOf(display), palette);
  // Column 3 follows from the two characters written, and colour 3 is the one set before the
  // refusal.
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{1, 3, 3}));
  // The mode was never entered, so there is nothing to restore.
  display.restoreAtExit();
  EXPECT_EQ(presenter.restores, 0);
}

TEST(DisplayModeTest, RestoringGivesTheConsoleBackOnceAndOnlyAfterTheMode) {
  RecordingPresenter presenter(true);
  StringOutput output;
  Display display(presenter, true, output);
  display.restoreAtExit();
  EXPECT_EQ(presenter.restores, 0);

  ASSERT_TRUE(display.enterGraphicsMode());
  display.restoreAtExit();
  // The first call has already left the mode, so this one must not reach the presenter.
  display.restoreAtExit();
  EXPECT_EQ(presenter.restores, 1);
  EXPECT_FALSE(display.inGraphicsMode());
}

// Index 70 gives {6, 17, 57}. Red and blue repeat after 64 entries, but green tells the four
// quarters apart, so all 256 entries differ, and every component fits in six bits.
PaletteEntry rampEntry(int index) {
  return {static_cast<std::uint8_t>(index % 64), static_cast<std::uint8_t>(index / 4),
          static_cast<std::uint8_t>(63 - index % 64)};
}

TEST_F(DisplayTest, PaletteLoadFillsAllEntriesInOrderAndEndsBackAtEntryZero) {
  display.setPaletteWriteIndex(0);
  // The write index is set only once; it moves on by itself after each third component.
  for (int index = 0; index < kPaletteSize; ++index) writeEntry(display, rampEntry(index));
  for (int index = 0; index < kPaletteSize; ++index) EXPECT_EQ(display.palette().get(index), rampEntry(index));

  // The 769th component starts entry 0 again, which changes only with its third.
  display.writePaletteComponent(40);
  display.writePaletteComponent(41);
  EXPECT_EQ(display.palette().get(0), rampEntry(0));
  display.writePaletteComponent(42);
  EXPECT_EQ(display.palette().get(0), (PaletteEntry{40, 41, 42}));
  EXPECT_EQ(display.palette().get(1), rampEntry(1));
}

TEST_F(DisplayTest, SettingTheWriteIndexStartsANewTriple) {
  display.setPaletteWriteIndex(3);
  display.writePaletteComponent(10);
  display.writePaletteComponent(11);
  // The two components waiting for entry 3 must be dropped here. If they were kept, the 20 written
  // next would complete entry 3 as {10, 11, 20}.
  display.setPaletteWriteIndex(5);
  writeEntry(display, {20, 21, 22});
  EXPECT_EQ(display.palette().get(3), (PaletteEntry{0, 42, 42}));  // still the default
  EXPECT_EQ(display.palette().get(5), (PaletteEntry{20, 21, 22}));
}

TEST_F(DisplayTest, WriteIndexWrapsFrom255ToZero) {
  display.setPaletteWriteIndex(255);
  writeEntry(display, {1, 2, 3});
  // No index is set in between: the step after entry 255 has to lead to entry 0.
  writeEntry(display, {4, 5, 6});
  EXPECT_EQ(display.palette().get(255), (PaletteEntry{1, 2, 3}));
  EXPECT_EQ(display.palette().get(0), (PaletteEntry{4, 5, 6}));
}

TEST_F(DisplayTest, PaletteKeepsTheLowSixBitsOfEachComponent) {
  struct Case {
    std::uint8_t written;
    std::uint8_t kept;
  };
  // The high bits are cut off, not clamped: 64 becomes 0, and 0x85, which is 128 + 5, becomes 5.
  const Case cases[] = {{63, 63}, {64, 0}, {0x7F, 63}, {0x85, 5}, {0xFF, 63}};
  for (const Case& c : cases) {
    display.setPaletteWriteIndex(7);
    writeEntry(display, {c.written, c.written, c.written});
    EXPECT_EQ(display.palette().get(7), (PaletteEntry{c.kept, c.kept, c.kept})) << "written " << int{c.written};
  }
}

TEST_F(DisplayTest, TextColourAcceptsOnlyPaletteIndices) {
  struct Case {
    std::int16_t colour;
    bool accepted;
  };
  const Case cases[] = {{0, true}, {255, true}, {256, false}, {-1, false}, {32767, false}, {-32768, false}};
  for (const Case& c : cases) {
    // Each case starts from 42, so that a refused colour can be seen to leave the previous one in
    // place.
    ASSERT_TRUE(display.setTextColour(42));
    EXPECT_EQ(display.setTextColour(c.colour), c.accepted) << c.colour;
    EXPECT_EQ(drawNextCharacter(display).colour, c.accepted ? c.colour : 42) << c.colour;
  }
}

TEST(PcFontTest, GlyphsComeInPcOrderWithTheLeftmostPixelInTheTopBit) {
  struct Case {
    unsigned char code;
    std::uint8_t rows[8];
  };
  // The half blocks settle the orientation. 0xDD is 0xF0 in each row, so the high bits are the
  // left pixels; 0xDF has its first four rows set, so row 0 is the top. A mirrored or flipped font
  // would fail.
  const Case cases[] = {
      {' ', {0, 0, 0, 0, 0, 0, 0, 0}},
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // full block
      {0xDC, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},              // lower half block
      {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},  // left half block
      {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},  // right half block
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},              // upper half block
  };
  for (const Case& c : cases) {
    for (int row = 0; row < 8; ++row) EXPECT_EQ(kPcFont8x8[c.code][row], c.rows[row]) << int{c.code} << " row " << row;
  }
}

TEST(PcFontTest, PrintableCharactersHaveDistinctGlyphs) {
  // From '!' to '~', leaving out the space; each pair is compared once.
  for (int a = 33; a < 127; ++a) {
    for (int b = a + 1; b < 127; ++b) {
      // The eight rows are copied into vectors to compare their contents; the bare arrays would
      // compare as addresses.
      EXPECT_NE(std::vector<std::uint8_t>(kPcFont8x8[a], kPcFont8x8[a] + 8),
                std::vector<std::uint8_t>(kPcFont8x8[b], kPcFont8x8[b] + 8))
          << "'" << char(a) << "' and '" << char(b) << "'";
    }
  }
}

TEST_F(DisplayTest, CharacterFillsExactlyItsCellWithGlyphAndBackground) {
  paintPicture(display);
  ASSERT_TRUE(display.setTextColour(255));
  // Starting in row 2 leaves painted pixels above the text, so that drawing too high would be
  // noticed as well.
  display.endLine();
  display.writeText("10");  // '0' lands in row 2, column 2: pixels x 8..15, y 8..15

  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      std::uint8_t expected = pictureIndex(y * kScreenWidth + x);
      if (y >= 8 && y < 16 && x < 16) {
        const unsigned char code = x < 8 ? '1' : '0';
        // 0x80 is the leftmost pixel of a cell: x 10 is the third pixel of the second cell and
        // tests 0x20.
        const bool set = kPcFont8x8[code][y - 8] & (0x80 >> (x % 8));
        // Unset pixels of the glyph become 0; the picture does not show through.
        expected = set ? 255 : 0;
      }
      EXPECT_EQ(pixel(display, x, y), expected) << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{2, 3, 255}));
}

TEST_F(DisplayTest, PrintedLineChangesOnlyItsOwnCells) {
  paintPicture(display);
  ASSERT_TRUE(display.setTextColour(255));
  const std::string text = " 18.18182 ";
  // At column 1 this changes nothing, so the ten characters fill x 0 to 79 of the first row.
  display.ensureRoom(static_cast<int>(text.size()));
  display.writeText(text);
  display.endLine();

  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t got = pixel(display, x, y);
      if (y < 8 && x < 8 * static_cast<int>(text.size())) {
        // x / 8 chooses the character and x % 8 its pixel: x 13 is the sixth pixel of text[1].
        const bool set = kPcFont8x8[static_cast<unsigned char>(text[x / 8])][y] & (0x80 >> (x % 8));
        ASSERT_EQ(got, set ? 255 : 0) << "x " << x << " y " << y;
      } else {
        ASSERT_EQ(got, pictureIndex(y * kScreenWidth + x)) << "x " << x << " y " << y;
      }
    }
  }
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{2, 1, 255}));
}

TEST_F(DisplayTest, TextEndingInColumn40WrapsOnlyWithTheNextCharacter) {
  const std::string fullLine(40, 'a');
  // After 40 characters the cursor stands past the row's end, at column 41, still in row 1.
  display.writeText(fullLine);
  EXPECT_FALSE(display.characterAt(2, 1).has_value()) << "nothing wrapped yet";

  display.endLine();  // no empty line in between
  display.writeText(fullLine);
  EXPECT_EQ(display.characterAt(2, 1), (DrawnCharacter{'a', 15}));
  EXPECT_EQ(display.characterAt(2, 40), (DrawnCharacter{'a', 15}));

  ASSERT_TRUE(display.setTextColour(255));
  // Row 2 is full and no line end was written, so this character itself causes the wrap.
  display.writeText("\xDB");  // drawn at row 3, column 1
  EXPECT_EQ(pixel(display, 0, 16), 255);
  EXPECT_EQ(pixel(display, 7, 23), 255);
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{3, 2, 255}));
}

TEST_F(DisplayTest, EnsureRoomEndsTheLineOnlyPastColumnOneWhenTheItemDoesNotFit) {
  struct Case {
    int startColumn;
    int n;
    bool newLine;
  };
  // From column c there are 41 - c columns left: at column 30 an item of 11 fits and one of 12
  // does not. At column 1 even 100 ends no line, since a new line would give no more room.
  const Case cases[] = {{1, 100, false}, {1, 40, false}, {2, 39, false}, {2, 40, true},
                        {30, 11, false}, {30, 12, true}, {41, 0, false}, {41, 1, true}};
  for (const Case& c : cases) {
    // The restoreAtExit at the end of the previous pass left the mode, so entering it clears the
    // screen and resets the cursor for this case.
    ASSERT_TRUE(display.enterGraphicsMode());
    display.endLine();  // row 2: leaves room above and below
    display.writeText(std::string(c.startColumn - 1, 'x'));

    display.ensureRoom(c.n);

    // One more line end shows whether ensureRoom ended the line (column 41 stands past the
    // row's end, where the next character itself would wrap).
    display.endLine();
    // The text starts in row 2 and the line end above leads to row 3; row 4 means that ensureRoom
    // added one.
    EXPECT_EQ(drawNextCharacter(display), (NextCharacter{c.newLine ? 4 : 3, 1, 15}))
        << "column " << c.startColumn << " n " << c.n;
    display.restoreAtExit();
  }
}

TEST_F(DisplayTest, LongItemAtColumnOneWrapsInsideWriteText) {
  display.ensureRoom(45);
  display.writeText(std::string(45, 'x'));
  // 40 characters fill row 1 and the other five go to row 2, so the next column is 6.
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{2, 6, 15}));
}

TEST_F(DisplayTest, LineEndOnRow24ScrollsTheTextWindowButNotRow25) {
  moveToRow(display, 24);
  paintPicture(display);
  const auto before = pixelsOf(display);

  display.endLine();

  const auto after = pixelsOf(display);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      std::uint8_t expected = before[y * kScreenWidth + x];
      // A text row is 8 pixels high. Rows 1 to 23 (y 0 to 183) take the pixels 8 lines below, row
      // 24 (y 184 to 191) becomes empty, and row 25 keeps its picture.
      if (y < 184)
        expected = before[(y + 8) * kScreenWidth + x];
      else if (y < 192)
        expected = 0;
      ASSERT_EQ(after[y * kScreenWidth + x], expected) << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{24, 1, 15}));
}

TEST_F(DisplayTest, LineEndsAboveRow24MoveDownWithoutScrolling) {
  paintPicture(display);
  const auto before = pixelsOf(display);
  moveToRow(display, 24);
  EXPECT_EQ(pixelsOf(display), before);
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{24, 1, 15}));
}

class RedirectedDisplayTest : public DisplayFixture {
 protected:
  // The false sends text to the output instead of the screen, where the other displays here are
  // built with true.
  RedirectedDisplayTest() : DisplayFixture(false) {}
};

TEST_F(RedirectedDisplayTest, PrintedLineGoesToTheOutputAndNotOntoTheScreen) {
  paintPicture(display);
  const auto pixels = pixelsOf(display);

  display.ensureRoom(10);
  display.writeText(" 18.18182 ");
  display.endLine();

  EXPECT_EQ(output.text, " 18.18182 \r\n");
  EXPECT_EQ(pixelsOf(display), pixels);
  EXPECT_EQ(drawNextCharacter(display), (NextCharacter{1, 1, 15})) << "the console's cursor has not moved";
}

TEST_F(RedirectedDisplayTest, OutputIsNotWrapped) {
  display.writeText(std::string(50, 'x'));
  // On the screen the 41st character would have gone to a new row; here no line end may be added.
  EXPECT_EQ(output.text, std::string(50, 'x'));
}

TEST_F(RedirectedDisplayTest, EnsureRoomCountsTheCharactersWrittenSinceTheLastLineEnd) {
  display.writeText("abc");
  // This must start the count again: with "abc" still counted, the next text would end at column
  // 33 and an item of 11 would no longer fit.
  display.endLine();
  display.writeText(std::string(29, 'x'));  // column 30
  display.ensureRoom(11);                   // fits: 11 columns left
  display.writeText("y");                   // column 31
  display.ensureRoom(11);                   // 10 left: ends the line
  display.writeText("z");
  display.ensureRoom(100);  // column 2: ends the line again
  display.endLine();
  display.ensureRoom(100);  // column 1: nothing
  // After z, the first line end comes from ensureRoom(100) and the second from endLine; the last
  // ensureRoom adds none.
  EXPECT_EQ(output.text, "abc\r\n" + std::string(29, 'x') + "y\r\nz\r\n\r\n");
}

TEST_F(RedirectedDisplayTest, FailedWriteDrawsNothingOnTheScreen) {
  // Text that the output refuses must not turn up on the screen instead, so the screen stays all
  // zero.
  output.failing = true;
  display.writeText(" 18.18182 ");
  display.endLine();
  EXPECT_EQ(pixelsOf(display), FramePixels{});
}

}  // namespace

}  // namespace orbitals
