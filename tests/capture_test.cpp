// SPDX-License-Identifier: MIT
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "tools/lib/capture_options.h"
#include "tools/lib/capture_run.h"
#include "tools/lib/frame_hash.h"
#include "tools/lib/frame_sequence.h"
#include "tools/lib/gif_writer.h"
#include "tools/lib/indexed_image.h"
#include "tools/lib/output_file.h"
#include "tools/lib/png_writer.h"

namespace orbitals {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The options read, or the reason they were refused.
struct Parsed {
  // Keeps its kRun value when the arguments are refused, since the throw comes before the
  // assignment, so a test must look at `error` before it trusts the other fields.
  cli::Request request = cli::Request::kRun;
  CaptureOptions options;
  std::string error;
};

// Turns a UsageError into plain data, so that one loop can run a table of good or bad command
// lines. Any other exception passes through and fails the test.
Parsed parse(std::vector<std::string_view> arguments) {
  Parsed parsed;
  try {
    parsed.request = parseCaptureArguments(arguments, parsed.options);
  } catch (const cli::UsageError& error) {
    parsed.error = error.what();
  }
  return parsed;
}

// Joins the arguments with single spaces for failure messages. Nothing is quoted, so an empty
// argument in the middle shows only as a double space.
std::string shown(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view argument : arguments) {
    if (!text.empty()) text += ' ';
    text += argument;
  }
  return text;
}

struct GoodArguments {
  std::vector<std::string_view> arguments;
  CaptureMode mode;
  int firstFrame;
  int lastFrame;
  std::string_view outputPath;
  bool markBlocks;
  // Last and with a default, so the rows without --threads can leave it out and thereby check that
  // one thread is what the parser gives.
  int threads = 1;
};

TEST(CaptureArguments, AcceptsEachOutputWithItsFrames) {
  // A single --frame N must give N as both ends, and no frames at all means 0 to 199. In "007-050"
  // the leading zeros are skipped and the numbers stay decimal: 7 and 50, not the 40 that octal
  // 050 would be. "--bl" is accepted because it fits one option only.
  const GoodArguments cases[] = {
      {{"--frame", "7", "--png", "a.png"}, CaptureMode::kPng, 7, 7, "a.png", false},
      {{"--png", "-", "--frame", "199", "--blocks"}, CaptureMode::kPng, 199, 199, "-", true},
      {{"--png", "b.png", "--frames", "3-3"}, CaptureMode::kPng, 3, 3, "b.png", false},
      {{"--png=c.png", "--frame=30"}, CaptureMode::kPng, 30, 30, "c.png", false},
      {{"--png", "./-name.png", "--frame", "2", "--bl"}, CaptureMode::kPng, 2, 2, "./-name.png", true},
      {{"--gif", "a.gif"}, CaptureMode::kGif, 0, 199, "a.gif", false},
      {{"--frames", "0-199", "--gif", "a.gif", "--blocks"}, CaptureMode::kGif, 0, 199, "a.gif", true},
      {{"--frames", "10-20", "--raw", "-"}, CaptureMode::kRaw, 10, 20, "-", false},
      {{"--raw", "frames.bin", "--frame", "0"}, CaptureMode::kRaw, 0, 0, "frames.bin", false},
      {{"--stats"}, CaptureMode::kStats, 0, 199, "", false},
      {{"--stats", "--frames", "0-0"}, CaptureMode::kStats, 0, 0, "", false},
      {{"--stats", "--frames", "007-050"}, CaptureMode::kStats, 7, 50, "", false},
      {{"--stats", "--threads", "64"}, CaptureMode::kStats, 0, 199, "", false, 64},
      {{"--threads=1", "--gif", "a.gif"}, CaptureMode::kGif, 0, 199, "a.gif", false, 1},
  };
  for (const GoodArguments& good : cases) {
    const Parsed parsed = parse(good.arguments);
    // Stops the test at a refused row, because the fields compared below mean nothing once the
    // parser has thrown.
    ASSERT_EQ(parsed.error, "") << shown(good.arguments);
    EXPECT_EQ(parsed.request, cli::Request::kRun) << shown(good.arguments);
    EXPECT_EQ(parsed.options.mode, good.mode) << shown(good.arguments);
    EXPECT_EQ(parsed.options.firstFrame, good.firstFrame) << shown(good.arguments);
    EXPECT_EQ(parsed.options.lastFrame, good.lastFrame) << shown(good.arguments);
    EXPECT_EQ(parsed.options.outputPath, good.outputPath) << shown(good.arguments);
    EXPECT_EQ(parsed.options.markBlocks, good.markBlocks) << shown(good.arguments);
    EXPECT_EQ(parsed.options.threads, good.threads) << shown(good.arguments);
  }
}

// Each of these lines would be refused without the help or version option, or is incomplete:
// "--png a.png" alone names no single frame, yet with --version it must still give kVersion.
TEST(CaptureArguments, HelpAndVersionComeBeforeTheChecksThatNeedEveryOption) {
  EXPECT_EQ(parse({"--help"}).request, cli::Request::kHelp);
  EXPECT_EQ(parse({"--stats", "-h"}).request, cli::Request::kHelp);
  EXPECT_EQ(parse({"--png", "a.png", "--version"}).request, cli::Request::kVersion);
  EXPECT_EQ(parse({"--vers"}).request, cli::Request::kVersion);
}

struct BadArguments {
  std::vector<std::string_view> arguments;
  // Looked for anywhere in the message, so a row can give just the telling part. It must not be
  // empty: an empty string is found in every text, even in that of an accepted command line.
  std::string_view errorPart;
};

TEST(CaptureArguments, RejectsBadArgumentsWithAReason) {
  // Many rows sit just past a limit: frame 200 where 199 is the last, 0 and 65 threads where 1 to
  // 64 are allowed. "1-2-3" is split at its first hyphen, which leaves "2-3" as the bad frame
  // number. In "--gif --blocks" the second option must not be swallowed as the file name.
  const BadArguments cases[] = {
      {{}, "nothing to do"},
      {{"--blocks"}, "nothing to do"},
      {{"--frame", "3"}, "nothing to do"},
      {{"--verbose", "--stats"}, "unknown option '--verbose'"},
      {{"--stats", "-x"}, "unknown option '-x'"},
      {{"--fr", "3", "--stats"}, "option '--fr' is ambiguous: it could be --frame, --frames"},
      {{"--stats=1"}, "--stats takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--stats", "extra"}, "unexpected argument 'extra'"},
      {{"--frame", "200", "--png", "a.png"}, "bad frame number '200': give a whole number from 0 to 199"},
      {{"--frame", "-1", "--png", "a.png"}, "bad frame number '-1'"},
      {{"--frame=-1", "--png", "a.png"}, "bad frame number '-1'"},
      {{"--frame", "1000", "--png", "a.png"}, "bad frame number '1000'"},
      {{"--frame", "99999999999999999999", "--png", "a.png"}, "bad frame number '99999999999999999999'"},
      {{"--frame", "+5", "--png", "a.png"}, "bad frame number '+5'"},
      {{"--frame", " 5", "--png", "a.png"}, "bad frame number ' 5'"},
      {{"--frame", "5x", "--png", "a.png"}, "bad frame number '5x'"},
      {{"--frame", "", "--png", "a.png"}, "--frame needs a frame number"},
      {{"--frame=", "--png", "a.png"}, "--frame needs a frame number"},
      {{"--png", "a.png", "--frame"}, "--frame needs a frame number"},
      {{"--frames", "5-3", "--gif", "a.gif"}, "the first frame comes after the last"},
      {{"--frames", "5", "--gif", "a.gif"}, "give it as A-B"},
      {{"--frames", "0-200", "--gif", "a.gif"}, "bad frame number '200'"},
      {{"--frames", "-5", "--gif", "a.gif"}, "bad range '-5'"},
      {{"--frames", "5-", "--gif", "a.gif"}, "bad range '5-'"},
      {{"--frames", "1-2-3", "--gif", "a.gif"}, "bad frame number '2-3'"},
      {{"--frame", "1", "--frames", "1-2", "--raw", "x"}, "the frames are given twice (--frame and --frames)"},
      {{"--png"}, "--png needs a FILE"},
      {{"--gif", "--blocks"}, "--gif needs a FILE"},
      {{"--gif", "-name.gif"}, "write a FILE beginning with '-' as ./-name"},
      {{"--raw", ""}, "--raw needs a FILE"},
      {{"--png", "a.png", "--gif", "a.gif"}, "one output at a time"},
      {{"--stats", "--raw", "x"}, "one output at a time"},
      {{"--png", "a.png"}, "--png writes one frame"},
      {{"--frames", "1-2", "--png", "a.png"}, "--png writes one frame"},
      {{"--raw", "x", "--blocks"}, "--blocks marks pictures"},
      {{"--stats", "--blocks"}, "--blocks marks pictures"},
      {{"--gif", "a.gif", "--blocks", "--blocks"}, "--blocks is given twice"},
      {{"--stats", "--threads", "0"}, "bad number of threads '0': give a whole number from 1 to 64"},
      {{"--stats", "--threads", "65"}, "bad number of threads '65'"},
      {{"--stats", "--threads", "2", "--threads", "3"}, "--threads is given twice"},
  };
  for (const BadArguments& bad : cases) {
    const Parsed parsed = parse(bad.arguments);
    // A row that is wrongly accepted fails here too: its error is empty, so the expected part is
    // not found.
    EXPECT_NE(parsed.error.find(bad.errorPart), std::string::npos)
        << shown(bad.arguments) << ": expected '" << bad.errorPart << "', got '" << parsed.error << "'";
  }
}

TEST(FrameHash, MatchesKnownFnv1aValues) {
  // With no input FNV-1a returns its starting value, the 64-bit offset basis.
  EXPECT_EQ(fnv1a64({}), 0xcbf29ce484222325ull);
  const std::string_view foobar = "foobar";
  // "foobar" has a well-known FNV-1a result, so this checks the algorithm itself and not just that
  // it stays the same.
  EXPECT_EQ(fnv1a64(std::span(reinterpret_cast<const std::uint8_t*>(foobar.data()), foobar.size())),
            0x85944171f73967e8ull);
  FramePixels counting;
  // The cast wraps after 255, so the bytes run 0 to 255 over and over.
  for (int i = 0; i < kFrameBufferSize; ++i) counting[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(hashText(fnv1a64(counting)), "0e9f9e18c6aab125");
  // Small values are padded with zeros to 16 digits, so hash texts have one length.
  EXPECT_EQ(hashText(0x1), "0000000000000001");
}

// The frames first..last as the animation draws them, straight from the renderer.
std::vector<FramePixels> renderDirectly(int first, int last) {
  auto frameBuffer = std::make_unique<FrameBuffer>();
  auto grid = std::make_unique<CoarseGrid>();
  FastRenderer renderer;
  Scene scene = buildScene();
  std::vector<FramePixels> frames;
  // Starts at 0 even when `first` is later: scene, renderer and both buffers carry over from frame
  // to frame, so the earlier frames are drawn and dropped to give the wanted ones the same past as
  // in the animation. renderDirectly(2, 4) draws five frames and returns three.
  for (int frame = 0; frame <= last; ++frame) {
    setFrame(scene, static_cast<std::int16_t>(frame));
    renderer.render(scene, *grid, *frameBuffer);
    if (frame < first) continue;
    // emplace_back returns the new element, which is filled in place at once; the reference would
    // not survive a later growth of the vector.
    frameBuffer->copyTo(frames.emplace_back());
  }
  return frames;
}

// The three vectors run in step, and index 0 belongs to the first frame asked for, not to frame 0
// of the animation.
struct CapturedFrames {
  std::vector<FramePixels> pixels;
  std::vector<IndexedImage> marked;
  std::vector<std::vector<bool>> uniform;  // per frame, per block in row-major order
};

// Collects what renderFrameSequence passes to its callback. Pixels, marked picture and block flags
// are stored by value inside the callback, so nothing refers to `rendered` after it returns.
CapturedFrames capture(int first, int last) {
  CapturedFrames captured;
  renderFrameSequence(first, last, [&](const RenderedFrame& rendered) {
    captured.pixels.push_back(rendered.pixels);
    captured.marked.push_back(markedFrameImage(rendered.pixels, rendered.grid));
    std::vector<bool>& uniform = captured.uniform.emplace_back();
    // Rows outside, columns inside: the tint test computes its index into these flags from this
    // order, so the two must change together.
    for (int row = kFirstBlockRow; row <= kLastBlockRow; ++row)
      for (int column = kFirstBlockColumn; column <= kLastBlockColumn; ++column)
        uniform.push_back(isUniformBlock(rendered.grid, row, column));
  });
  return captured;
}

TEST(FrameSequence, HandsOverTheRequestedFramesAsTheAnimationDrawsThem) {
  const CapturedFrames captured = capture(2, 4);
  // Stops here on a wrong count, since the loop below indexes the captured frames by the size of
  // the expected ones.
  ASSERT_EQ(captured.pixels.size(), 3u);
  const std::vector<FramePixels> expected = renderDirectly(2, 4);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(captured.pixels[i], expected[i]) << "frame " << 2 + i;
  // The comparison above would still pass if both ways of drawing changed alike. The fixed hash of
  // frame 0 catches that.
  EXPECT_EQ(hashText(fnv1a64(capture(0, 0).pixels[0])), "73940ef757e0ac01");
}

// An encoded image read back: decoding fails the test through `ok`.
struct DecodedPng {
  bool ok = false;
  int colourType = -1;
  int bitDepth = -1;
  // Stays 0, as the unit below stays -1, when the image has no pHYs chunk, because libpng then
  // writes nothing to them.
  png_uint_32 pixelsPerUnitAcross = 0;
  png_uint_32 pixelsPerUnitDown = 0;
  int unit = -1;
  std::vector<PaletteEntry> palette;
  FramePixels pixels{};
};

// Reading state behind libpng's callback. It borrows the bytes, which must outlive the decoding,
// and `position` never passes their end.
struct PngSource {
  const Bytes* bytes;
  std::size_t position;
};

// libpng expects exactly `length` bytes or no return at all. When too few are left, png_error
// jumps back to the setjmp in decodePngInto, so the check has to come before the copy.
void readFromSource(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source->position + length > source->bytes->size()) png_error(png, "read past the end");
  std::memcpy(data, source->bytes->data() + source->position, length);
  source->position += length;
}

// libpng reports errors by longjmp: the decoded results live in the caller.
bool decodePngInto(const Bytes& bytes, DecodedPng& decoded, png_color* palette, int& paletteSize) {
  PngSource source{&bytes, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Returns 0 when first called; a later png_error lands here again with a nonzero value. `png`
  // and `info` were set before this point and are not changed between here and the jump, so they
  // can still be used to free the structures.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // Has to follow the setjmp, as do all the calls that read, because an error in them jumps to it.
  png_set_read_fn(png, &source, readFromSource);
  png_read_info(png, info);
  // Checked before any row is read: the rows go straight into `decoded.pixels`, which has room for
  // one screen only.
  if (png_get_image_width(png, info) != kScreenWidth || png_get_image_height(png, info) != kScreenHeight)
    png_error(png, "wrong size");
  decoded.colourType = png_get_color_type(png, info);
  decoded.bitDepth = png_get_bit_depth(png, info);
  png_get_pHYs(png, info, &decoded.pixelsPerUnitAcross, &decoded.pixelsPerUnitDown, &decoded.unit);
  png_colorp plte = nullptr;
  if (png_get_PLTE(png, info, &plte, &paletteSize) == 0) png_error(png, "no palette");
  // `plte` points into memory that belongs to `info`, so the entries are copied out before the
  // structures are destroyed. The caller's array has room for 256 entries, the most a PNG palette
  // can have.
  std::memcpy(palette, plte, sizeof(png_color) * static_cast<std::size_t>(paletteSize));
  for (int y = 0; y < kScreenHeight; ++y) png_read_row(png, decoded.pixels.data() + y * kScreenWidth, nullptr);
  // Reads on to the end of the file, so an image cut off after its last row fails as well.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Keeps the raw palette in a plain array and builds the vector only after decodePngInto has
// returned, so no jump can pass over a growing vector. With `ok` false the other fields may be
// half filled.
DecodedPng decodePng(const Bytes& bytes) {
  DecodedPng decoded;
  png_color palette[kPaletteSize];
  int paletteSize = 0;
  decoded.ok = decodePngInto(bytes, decoded, palette, paletteSize);
  for (int index = 0; index < paletteSize; ++index)
    decoded.palette.push_back({palette[index].red, palette[index].green, palette[index].blue});
  return decoded;
}

// What an encoder wrote, as it wrote it.
class EncodedBytes final : public ByteOutput {
 public:
  // Appends, so the result is the same however the encoder splits its output into writes.
  void write(std::string_view data) override { bytes.insert(bytes.end(), data.begin(), data.end()); }
  Bytes bytes;
};

TEST(PngWriter, WritesAPaletteImageThatReadsBackAsTheFrame) {
  const CapturedFrames captured = capture(0, 0);
  EncodedBytes encoded;
  writePng(frameImage(captured.pixels[0]), encoded);

  const DecodedPng decoded = decodePng(encoded.bytes);
  // The fields below are worth comparing only if the whole file decoded.
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(decoded.bitDepth, 8);
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  // Comparing vectors checks the number and the order of the entries too, so a shortened or sorted
  // palette would fail.
  EXPECT_EQ(decoded.palette, std::vector<PaletteEntry>(ramp.begin(), ramp.end()));
  EXPECT_EQ(decoded.pixels, captured.pixels[0]);
  // Pixels 5 wide for 6 high, as on a 4:3 screen: 6 across for 5 down per unit.
  EXPECT_EQ(decoded.pixelsPerUnitAcross, 6u);
  EXPECT_EQ(decoded.pixelsPerUnitDown, 5u);
  // With an unknown unit the two numbers give only the shape of a pixel, not its size in metres.
  EXPECT_EQ(decoded.unit, PNG_RESOLUTION_UNKNOWN);
}

TEST(RampColours, AreTheRampInEightBitComponents) {
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  EXPECT_EQ(ramp[0], (PaletteEntry{0, 0, 0}));
  // The values fit scaling by 255 / 63 with rounding: 12 * 255 / 63 = 48.57 gives 49, and 25 * 255
  // / 63 = 101.19 gives 101. Shifting left by two would give 48 and 100.
  EXPECT_EQ(ramp[50], (PaletteEntry{0, 49, 101}));  // (0, 12, 25) of 63
  // Two indexes share one colour, so a colour does not always tell which index it came from.
  EXPECT_EQ(ramp[127], ramp[128]);
  EXPECT_EQ(ramp[255], (PaletteEntry{255, 251, 255}));
}

struct GifSource {
  const Bytes* bytes;
  std::size_t position;
};

// giflib takes the returned count as the number of bytes read, so at the end of the data a short
// count or 0 reports that there is no more. `position` never exceeds the size, which keeps the
// unsigned subtraction from wrapping.
int readFromGifSource(GifFileType* gif, GifByteType* data, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t count = std::min(static_cast<std::size_t>(length), source->bytes->size() - source->position);
  std::memcpy(data, source->bytes->data() + source->position, count);
  source->position += count;
  return static_cast<int>(count);
}

// Closing also frees the saved images and the colour map, so pointers taken from them last only as
// long as the GifFile.
struct CloseGif {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

using GifFile = std::unique_ptr<GifFileType, CloseGif>;

// The GIF read whole; a failure fails the test through an empty pointer.
GifFile openGif(const Bytes& encoded) {
  // Lives only during this call. That is enough because DGifSlurp reads the whole file before the
  // return; nothing may be read through the handle later.
  GifSource source{&encoded, 0};
  int error = 0;
  GifFile gif(DGifOpen(&source, readFromGifSource, &error));
  EXPECT_TRUE(gif) << GifErrorString(error);
  // EXPECT_TRUE does not stop the function, so the pointer is tested again before it is used.
  if (gif && DGifSlurp(gif.get()) != GIF_OK) {
    ADD_FAILURE() << GifErrorString(gif->Error);
    gif.reset();
  }
  return gif;
}

// The pictures a viewer shows, frame by frame: each image drawn over the one
// before, its transparent pixels left out.
std::vector<FramePixels> composedFrames(GifFileType* gif) {
  std::vector<FramePixels> frames;
  // Declared outside the loop and never cleared: each frame builds on the one before, which
  // matches the "do not dispose" mode checked for every image.
  FramePixels canvas{};
  for (int frame = 0; frame < gif->ImageCount; ++frame) {
    const SavedImage& image = gif->SavedImages[frame];
    GraphicsControlBlock control{};
    EXPECT_EQ(DGifSavedExtensionToGCB(gif, frame, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << frame;
    EXPECT_EQ(control.DelayTime, kGifFrameDelay) << "frame " << frame;
    const GifImageDesc& place = image.ImageDesc;
    for (int y = 0; y < place.Height; ++y) {
      for (int x = 0; x < place.Width; ++x) {
        // The raster is as wide as the image, the canvas as wide as the screen. In an image 30
        // wide at left 10, top 20, the pixel x = 2, y = 1 is raster entry 32 and lands at 21 *
        // kScreenWidth + 12.
        const GifByteType index = image.RasterBits[y * place.Width + x];
        // NO_TRANSPARENT_COLOR is -1, which no byte equals, so an image without a transparent
        // index is drawn whole.
        if (index != control.TransparentColor) canvas[(place.Top + y) * kScreenWidth + place.Left + x] = index;
      }
    }
    frames.push_back(canvas);
  }
  return frames;
}

TEST(GifWriter, StoresChangedRectanglesThatComposeBackToEveryFrame) {
  const CapturedFrames captured = capture(0, 2);
  FramePixels counting;  // every index, so that no index is free for "unchanged"
  FramePixels shifted;   // differs from `counting` in every pixel
  for (int i = 0; i < kFrameBufferSize; ++i) {
    counting[i] = static_cast<std::uint8_t>(i);
    // 255 + 1 wraps to 0, so this frame too uses every index while no pixel keeps its value.
    shifted[i] = static_cast<std::uint8_t>(i + 1);
  }
  // Each entry after the first sets up a case: ordinary changes, then the same picture twice
  // (frames 2 and 3), then two frames that use every index, the last with every pixel changed.
  const std::vector<FramePixels> frames = {captured.pixels[0], captured.pixels[1], captured.pixels[2],
                                           captured.pixels[2], counting,           shifted};
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  EncodedBytes encoded;
  {
    GifWriter writer(ramp, encoded);
    for (const FramePixels& pixels : frames) writer.addFrame(pixels);
    // Called before the bytes are read back. `encoded` is declared outside the block, so it
    // outlives the writer that fills it.
    writer.finish();
  }

  const GifFile gif = openGif(encoded.bytes);
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->SWidth, kScreenWidth);
  EXPECT_EQ(gif->SHeight, kScreenHeight);
  ASSERT_NE(gif->SColorMap, nullptr);
  ASSERT_EQ(gif->SColorMap->ColorCount, kPaletteSize);
  for (int index = 0; index < kPaletteSize; ++index) {
    const GifColorType colour = gif->SColorMap->Colors[index];
    EXPECT_EQ((PaletteEntry{colour.Red, colour.Green, colour.Blue}), ramp[index]) << "entry " << index;
  }
  // The checks below index images up to 5, so a wrong count has to stop the test here.
  ASSERT_EQ(gif->ImageCount, static_cast<int>(frames.size()));
  const std::vector<FramePixels> composed = composedFrames(gif.get());
  for (std::size_t frame = 0; frame < frames.size(); ++frame)
    EXPECT_EQ(composed[frame], frames[frame]) << "frame " << frame;

  auto area = [&](int frame) {
    return gif->SavedImages[frame].ImageDesc.Width * gif->SavedImages[frame].ImageDesc.Height;
  };
  auto transparentIndex = [&](int frame) {
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif.get(), frame, &control);
    return control.TransparentColor;
  };
  // The first frame has nothing beneath it, so it must cover the whole screen and leave no pixel
  // transparent.
  EXPECT_EQ(area(0), kFrameBufferSize);
  EXPECT_EQ(transparentIndex(0), NO_TRANSPARENT_COLOR);
  EXPECT_LT(area(1), kFrameBufferSize) << "only the picture area changes";
  // Unchanged pixels inside the rectangle can be left out only through a transparent index, so one
  // must be set here.
  EXPECT_NE(transparentIndex(1), NO_TRANSPARENT_COLOR);
  // Frame 3 repeats frame 2 but must still exist as an image, because the image carries the
  // frame's delay.
  EXPECT_EQ(area(3), 1) << "an unchanged frame is one pixel";
  EXPECT_EQ(transparentIndex(5), NO_TRANSPARENT_COLOR) << "every index is a changed pixel's";

  // The loop extension comes before the first frame: "NETSCAPE2.0", then sub-block 1, loop count 0.
  const SavedImage& first = gif->SavedImages[0];
  bool loops = false;
  // The loop looks at neighbouring pairs, the name block and the data block after it. The bound i
  // + 1 keeps `data` inside the array, and with fewer than two blocks `loops` stays false.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& block = first.ExtensionBlocks[i];
    const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
    // The byte counts are tested before the bytes, so a shorter block is not read past its end.
    if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
        std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount == 3 && data.Bytes[0] == 1 &&
        data.Bytes[1] == 0 && data.Bytes[2] == 0)
      loops = true;
  }
  EXPECT_TRUE(loops);
  // Pixel aspect (byte + 15) / 64: the nearest to 5 / 6, a 320 x 200 pixel on a 4:3 screen.
  EXPECT_EQ(gif->AspectByte, 38);
}

TEST(MarkedFrameImage, TintsExactlyTheTracedBlocksAndKeepsEveryOtherColour) {
  const CapturedFrames captured = capture(0, 0);
  const IndexedImage& marked = captured.marked[0];
  const FramePixels& pixels = captured.pixels[0];
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  // Pixels are one-byte indexes, so the ramp colours and their tints together must fit in 256
  // entries.
  ASSERT_LE(marked.palette.size(), static_cast<std::size_t>(kPaletteSize));
  // No tint may equal a ramp colour; otherwise a traced pixel could pass for an untraced one and
  // the comparison below would miss it.
  for (PaletteEntry colour : ramp) EXPECT_EQ(std::count(ramp.begin(), ramp.end(), tracedTint(colour)), 0);

  int tracedBlocks = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int offset = y * kScreenWidth + x;
      const int row = y / 4;
      const int column = x / 4;
      const bool inPicture =
          row >= kFirstBlockRow && row <= kLastBlockRow && column >= kFirstBlockColumn && column <= kLastBlockColumn;
      // `inPicture` comes first, so blocks outside the picture never reach the lookup, where their
      // index would be wrong or out of range.
      const bool traced =
          inPicture && !captured.uniform[0][(row - kFirstBlockRow) * (kLastBlockColumn - kFirstBlockColumn + 1) +
                                            column - kFirstBlockColumn];
      // Counts a block once, at its top-left pixel, not sixteen times.
      if (traced && x % 4 == 0 && y % 4 == 0) ++tracedBlocks;
      const PaletteEntry expected = traced ? tracedTint(ramp[pixels[offset]]) : ramp[pixels[offset]];
      ASSERT_LT(marked.pixels[offset], marked.palette.size());
      ASSERT_EQ(marked.palette[marked.pixels[offset]], expected) << "pixel " << x << ", " << y;
    }
  }
  // Flags and tints both come from the same grid, so the pixel checks would pass even if the grid
  // were wrong. The fixed count ties them to the real frame.
  EXPECT_EQ(tracedBlocks, kBlockCount - 2115);  // frame 0 has 2115 uniform blocks
}

TEST(MarkedFrameImage, SurvivesTheGifWriterWithItsOwnPalette) {
  const CapturedFrames captured = capture(0, 0);
  const IndexedImage& marked = captured.marked[0];
  EncodedBytes encoded;
  {
    GifWriter writer(marked.palette, encoded);
    writer.addFrame(marked.pixels);
    writer.finish();
  }
  const GifFile gif = openGif(encoded.bytes);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, 1);
  // "At least", because a GIF colour table holds a power of two entries: a palette of 100 colours
  // is stored as 128, the rest being padding.
  ASSERT_GE(gif->SColorMap->ColorCount, static_cast<int>(marked.palette.size()));
  for (std::size_t index = 0; index < marked.palette.size(); ++index) {
    const GifColorType colour = gif->SColorMap->Colors[index];
    EXPECT_EQ((PaletteEntry{colour.Red, colour.Green, colour.Blue}), marked.palette[index]);
  }
  // Indexes can be compared directly, without composing, because a first image covers the whole
  // screen.
  EXPECT_TRUE(std::equal(marked.pixels.begin(), marked.pixels.end(), gif->SavedImages[0].RasterBits));
}

// Gives each test an empty folder of its own. The process number and the test name in its path
// keep tests that run at the same time apart, and TearDown removes it even after a failed
// assertion.
class CaptureRun : public testing::Test {
 protected:
  void SetUp() override {
    directory_ =
        std::filesystem::temp_directory_path() / ("orbitals_capture_test_" + std::to_string(::getpid()) + "_" +
                                                  testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
};

// A file that cannot be opened reads as empty, so a missing output shows up as a wrong size or
// content.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(CaptureRun, RawOutputHoldsTheFramesInOrder) {
  CaptureOptions options;
  options.mode = CaptureMode::kRaw;
  options.firstFrame = 3;
  options.lastFrame = 5;
  options.outputPath = directory_ / "frames.raw";
  ASSERT_EQ(runCapture(options, stderr), kExitDone);

  const Bytes raw = readFile(options.outputPath);
  // Raw output has no header and no gaps, so frame 4 begins at byte kFrameBufferSize. The size is
  // checked first because the comparison below relies on it to stay in range.
  ASSERT_EQ(raw.size(), 3u * kFrameBufferSize);
  const std::vector<FramePixels> expected = renderDirectly(3, 5);
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_TRUE(std::equal(expected[frame].begin(), expected[frame].end(), raw.begin() + frame * kFrameBufferSize))
        << "frame " << 3 + frame;
}

TEST_F(CaptureRun, PngOutputIsTheRequestedFrame) {
  CaptureOptions options;
  options.mode = CaptureMode::kPng;
  // Both ends are set because the options are filled in directly here, without the parser that
  // does this for --frame.
  options.firstFrame = options.lastFrame = 4;
  options.outputPath = directory_ / "frame.png";
  ASSERT_EQ(runCapture(options, stderr), kExitDone);
  const DecodedPng decoded = decodePng(readFile(options.outputPath));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.pixels, renderDirectly(4, 4)[0]);
}

TEST_F(CaptureRun, GifOfTheAnimationShowsEveryFrameInItsColoursAndIsSmall) {
  // The frame range is left at its defaults, which must cover the whole animation for the image
  // count below to match.
  CaptureOptions options;
  options.mode = CaptureMode::kGif;
  options.outputPath = directory_ / "orbitals.gif";
  ASSERT_EQ(runCapture(options, stderr), kExitDone);

  const Bytes encoded = readFile(options.outputPath);
  // An upper limit, not an exact size: it fails if the encoding gets much worse but leaves room
  // for small changes.
  EXPECT_LE(encoded.size(), 2'500'000u);
  const GifFile gif = openGif(encoded);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->ImageCount, kFrameCount);
  const std::vector<FramePixels> composed = composedFrames(gif.get());
  const std::vector<FramePixels> expected = renderDirectly(0, kFrameCount - 1);
  const std::array<PaletteEntry, kPaletteSize> ramp = rampColours();
  const ColorMapObject& colours = *gif->SColorMap;
  for (int frame = 0; frame < kFrameCount; ++frame) {
    for (int offset = 0; offset < kFrameBufferSize; ++offset) {
      ASSERT_LT(composed[frame][offset], colours.ColorCount);
      const GifColorType shown = colours.Colors[composed[frame][offset]];
      // Compares colours, not indexes, since the file's own colour table decides what a viewer
      // shows. ASSERT ends the test at the first wrong pixel instead of reporting thousands.
      ASSERT_EQ((PaletteEntry{shown.Red, shown.Green, shown.Blue}), ramp[expected[frame][offset]])
          << "frame " << frame << ", pixel " << offset % kScreenWidth << ", " << offset / kScreenWidth;
    }
  }
}

struct UnwritablePath {
  std::string path;
  int errorNumber;
};

TEST_F(CaptureRun, ReportsAnUnwritablePathWithItsReason) {
  // The first two paths fail because of where they point: a folder that is missing, and a folder
  // in place of a file. /dev/full can be opened but refuses the data, so it covers a failure that
  // comes only with the writing.
  const UnwritablePath cases[] = {
      {(directory_ / "missing" / "frame.png").string(), ENOENT},
      {directory_.string(), EISDIR},
      {"/dev/full", ENOSPC},
  };
  for (const UnwritablePath& unwritable : cases) {
    CaptureOptions options;
    options.mode = CaptureMode::kPng;
    options.firstFrame = options.lastFrame = 0;
    options.outputPath = unwritable.path;
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(runCapture(options, errors), kExitWriteFailed) << unwritable.path;
    // A stream open for both reading and writing has to be repositioned between the two, and the
    // message is read from the start.
    std::rewind(errors);
    char message[512] = {};
    // Reads the first line only, so path and reason must both be in it. A run that reports nothing
    // fails here.
    ASSERT_NE(std::fgets(message, sizeof message, errors), nullptr);
    std::fclose(errors);
    EXPECT_NE(std::string(message).find("'" + unwritable.path + "'"), std::string::npos) << message;
    EXPECT_NE(std::string(message).find(std::strerror(unwritable.errorNumber)), std::string::npos) << message;
  }
}

// Sorted because a directory is listed in no fixed order. Subfolders are named but not entered.
std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void writeText(const std::filesystem::path& path, std::string_view text) {
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next step looks at it.
  std::ofstream(path, std::ios::binary) << text;
}

TEST_F(CaptureRun, OutputFileReplacesTheOldFileOnlyWhenClosed) {
  const std::filesystem::path path = directory_ / "frame.png";
  writeText(path, "old");
  // Sets 0640 on the old file; the end of the test checks that its replacement has the same
  // permissions.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  {
    // Destroyed without close(): the old content must stay and no half-written file may be left
    // beside it.
    OutputFile abandoned(path.string());
    abandoned.write(std::string_view("new"));
  }
  EXPECT_EQ(readFile(path), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(entriesOf(directory_), std::vector<std::string>{"frame.png"});

  OutputFile finished(path.string());
  finished.write(std::string_view("new"));
  EXPECT_EQ(readFile(path), (Bytes{'o', 'l', 'd'})) << "replaced before the close";
  ASSERT_TRUE(finished.close()) << finished.errorMessage();
  EXPECT_EQ(readFile(path), (Bytes{'n', 'e', 'w'}));
  // Just the one name: whatever was used to hold the new bytes before the close must be gone.
  EXPECT_EQ(entriesOf(directory_), std::vector<std::string>{"frame.png"});
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write |
                                                             std::filesystem::perms::group_read);
}

// The link stays a link and its file gets the bytes, whether the file is there yet or not,
// through a chain of links, relative ones too; nothing else is left in the folders.
TEST_F(CaptureRun, OutputFileWritesThroughSymbolicLinksIntoTheirFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    bool fileThere;
  };
  const std::string target = (directory_ / "files" / "target.gif").string();
  const Case cases[] = {
      {"to a file that is there", {{"link.gif", target}}, true},
      {"to a file not there yet", {{"link.gif", target}}, false},
      {"relative, to a file not there yet", {{"link.gif", "files/target.gif"}}, false},
      {"through another link", {{"link.gif", "files/step.gif"}, {"files/step.gif", "target.gif"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case from an empty folder, so links and files of the case before cannot make it
    // pass.
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_ / "files");
    if (c.fileThere) writeText(target, "old");
    // A link may be made before its target exists. A relative target counts from the folder of the
    // link itself: "target.gif" in files/step.gif means files/target.gif, not a file beside
    // link.gif.
    for (const auto& [link, pointsTo] : c.links) std::filesystem::create_symlink(pointsTo, directory_ / link);

    OutputFile output((directory_ / "link.gif").string());
    output.write(std::string_view("new"));
    ASSERT_TRUE(output.close()) << output.errorMessage();
    // read_symlink returns the stored text without following it, so this shows that the link was
    // neither replaced nor rewritten.
    EXPECT_EQ(std::filesystem::read_symlink(directory_ / "link.gif"), c.links.front().second);
    EXPECT_EQ(readFile(target), (Bytes{'n', 'e', 'w'}));
    std::vector<std::string> expected{"target.gif"};
    // Put in front to keep the list in the sorted order that entriesOf returns.
    if (c.links.size() > 1) expected.insert(expected.begin(), "step.gif");
    EXPECT_EQ(entriesOf(directory_ / "files"), expected);
    EXPECT_EQ(entriesOf(directory_), (std::vector<std::string>{"files", "link.gif"}));
  }
}

// A link that leads nowhere a file can be made is refused, with the link, where it leads and why.
TEST_F(CaptureRun, OutputFileRefusesALinkThatLeadsNowhereAndSaysWhere) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> links;
    int errorNumber;
    std::string where;  // after the link's name
  };
  const std::string folder = directory_.string();
  // The first link leads into a folder that does not exist, and the relative target is reported as
  // a full path. The other two links point at each other, so there is no end to name and `where`
  // is empty.
  const Case cases[] = {
      {{{"link.gif", "missing/target.gif"}}, ENOENT, " (a symbolic link to '" + folder + "/missing/target.gif')"},
      {{{"link.gif", "other.gif"}, {"other.gif", "link.gif"}}, ELOOP, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    for (const auto& [link, pointsTo] : c.links) std::filesystem::create_symlink(pointsTo, directory_ / link);
    const std::string link = (directory_ / "link.gif").string();
    OutputFile output(link);
    // Writing to an output that could not be opened must do no harm; the failure is asked for at
    // close().
    output.write(std::string_view("new"));
    EXPECT_FALSE(output.close());
    const std::string message = output.errorMessage();
    EXPECT_EQ(message, "cannot open '" + link + "'" + c.where + ": " + std::strerror(c.errorNumber));
    // is_symlink looks at the link itself, so it works for the loop as well, where following the
    // link would fail.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // As many entries as links: neither a stray file nor the missing folder has been created.
    EXPECT_EQ(entriesOf(directory_).size(), c.links.size());
  }
}

TEST(OutputFile, DetectsAFailureThatOnlyShowsAtTheFlush) {
  OutputFile output("/dev/full");
  // Opening /dev/full succeeds, so any failure seen later comes from the data.
  ASSERT_FALSE(output.failed());
  output.write(std::string_view("small enough to stay in the buffer"));
  // The few bytes written fit in the buffer, so the device first refuses them when close()
  // flushes. close() must report that, and the message must still give the reason, ENOSPC.
  EXPECT_FALSE(output.close());
  EXPECT_NE(output.errorMessage().find(std::strerror(ENOSPC)), std::string::npos);
}

}  // namespace

}  // namespace orbitals
