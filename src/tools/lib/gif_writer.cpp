// SPDX-License-Identifier: MIT
#include "tools/lib/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace orbitals {

namespace {

// Encodes frames of palette indices as an animated GIF through giflib, which hands its output to
// writeOut to be passed on to the ByteOutput. The constructor writes what comes before the frames,
// addFrame appends one image per call in the order shown, and finish closes the stream, after
// which no frame can follow. shown_ carries the last picture from one addFrame to the next, so
// that only differences are stored. A failed giflib step ends in std::runtime_error.
int writeOut(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<ByteOutput*>(gif->UserData)
      ->write(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
  return length;
}

// `step` completes the sentence "giflib could not ...", and the reason comes from the error code
// giflib leaves in `gif`.
void check(int result, GifFileType* gif, const char* step) {
  if (result != GIF_OK)
    throw std::runtime_error(std::string("giflib could not ") + step + ": " + GifErrorString(gif->Error));
}

}  // namespace

// giflib keeps the address of `output` for its later writes, so `output` must outlive the writer.
GifWriter::GifWriter(std::span<const PaletteEntry> palette, ByteOutput& output) : output_(output) {
  int error = 0;
  gif_.reset(EGifOpen(&output_, writeOut, &error));
  if (!gif_) throw std::runtime_error(std::string("giflib could not start: ") + GifErrorString(error));
  // Selects GIF89a, the version that defines the extension blocks written below.
  EGifSetGifVersion(gif_.get(), true);

  // A GIF colour table has a power-of-two size; the unused entries stay black.
  int tableSize = 2;
  while (tableSize < static_cast<int>(palette.size())) tableSize *= 2;
  // With 100 colours the loop stops at 128, leaving 28 black entries.
  ColorMapObject* colourMap = GifMakeMapObject(tableSize, nullptr);
  if (colourMap == nullptr) throw std::runtime_error("giflib could not make the colour table");
  for (int index = 0; index < tableSize; ++index) {
    const PaletteEntry colour = index < static_cast<int>(palette.size()) ? palette[index] : PaletteEntry{};
    colourMap->Colors[index] = {colour.r, colour.g, colour.b};
  }
  // Pixel aspect (width / height) = (byte + 15) / 64.
  gif_->AspectByte =
      static_cast<GifByteType>((64 * kPixelAspectWidth + kPixelAspectHeight / 2) / kPixelAspectHeight - 15);
  // The aspect byte goes out with this descriptor, so it is set first: (64 * 5 + 3) / 6 - 15 = 38,
  // and (38 + 15) / 64 is about 0.83.
  const int result = EGifPutScreenDesc(gif_.get(), kScreenWidth, kScreenHeight, 8, 0, colourMap);
  // giflib has made its own copy of the table; freeing ours before the check avoids a leak when
  // that throws.
  GifFreeMapObject(colourMap);
  check(result, gif_.get(), "write the screen descriptor");

  // NETSCAPE2.0 application extension: loop count 0 repeats forever.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // Sub-block number 1, then the loop count as two bytes, low byte first.
  static const GifByteType kLoopForever[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE), gif_.get(), "write the loop extension");
  check(EGifPutExtensionBlock(gif_.get(), sizeof kApplication, kApplication), gif_.get(), "write the loop extension");
  check(EGifPutExtensionBlock(gif_.get(), sizeof kLoopForever, kLoopForever), gif_.get(), "write the loop extension");
  check(EGifPutExtensionTrailer(gif_.get()), gif_.get(), "write the loop extension");
}

// Also runs when a writer is destroyed without `finish`; the error is dropped, as a destructor
// must not throw.
void GifWriter::CloseGif::operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }

void GifWriter::addFrame(const FramePixels& pixels) {
  // The rectangle around the pixels that differ from the picture shown; a frame
  // equal to it still needs an image, of one pixel.
  int left = 0, top = 0, right = kScreenWidth - 1, bottom = kScreenHeight - 1;
  int transparent = NO_TRANSPARENT_COLOR;
  if (shown_) {
    // Starts inside out, so the first changed pixel sets all four sides, and left > right remains
    // only when nothing changed.
    left = kScreenWidth, top = kScreenHeight, right = 0, bottom = 0;
    std::array<bool, kPaletteSize> used{};
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int offset = y * kScreenWidth + x;
        if (pixels[offset] == (*shown_)[offset]) continue;
        used[pixels[offset]] = true;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    if (left > right) left = right = top = bottom = 0;
    // Any index that no changed pixel has can stand for "unchanged".
    const auto unused = std::find(used.begin(), used.end(), false);
    // When changed pixels use every index, nothing is transparent and the whole rectangle is
    // stored in its real colours.
    if (unused != used.end()) transparent = static_cast<int>(unused - used.begin());
  } else {
    shown_ = std::make_unique<FramePixels>();
  }

  GraphicsControlBlock control{};
  // The transparent pixels rely on the previous picture staying on the screen.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = kGifFrameDelay;
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const auto extensionSize = static_cast<int>(EGifGCBToExtension(&control, extension));
  // A graphics control block applies to the image after it, so it must precede the image
  // descriptor.
  check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, extensionSize, extension), gif_.get(),
        "write the frame delay");
  const int width = right - left + 1;
  check(EGifPutImageDesc(gif_.get(), left, top, width, bottom - top + 1, false, nullptr), gif_.get(), "write a frame");
  std::array<GifByteType, kScreenWidth> line;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int offset = y * kScreenWidth + x;
      // In the first frame the test on `transparent` fails, so the still empty `shown_` is not
      // compared.
      const bool unchanged = transparent != NO_TRANSPARENT_COLOR && pixels[offset] == (*shown_)[offset];
      line[x - left] = unchanged ? static_cast<GifByteType>(transparent) : pixels[offset];
    }
    check(EGifPutLine(gif_.get(), line.data(), width), gif_.get(), "write a frame");
  }
  *shown_ = pixels;
}

// `release` gives up ownership before the close, so the destructor does not close the file again.
void GifWriter::finish() {
  int error = 0;
  if (EGifCloseFile(gif_.release(), &error) != GIF_OK)
    throw std::runtime_error(std::string("giflib could not finish the file: ") + GifErrorString(error));
}

}  // namespace orbitals
