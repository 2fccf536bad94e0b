#include "tools/lib/gif_writer.h"

#include <gif_lib.h>

#include <stdexcept>
#include <string>

namespace {

int sinkWrite(GifFileType* gif, const GifByteType* data, int length) {
  (*static_cast<ByteSink*>(gif->UserData))(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
  return length;
}

void check(int result, GifFileType* gif, const char* step) {
  if (result != GIF_OK) throw std::runtime_error(std::string("giflib could not ") + step + ": " + GifErrorString(gif->Error));
}

}  // namespace

GifWriter::GifWriter(std::span<const PaletteEntry> palette, ByteSink sink) : sink_(std::move(sink)) {
  int error = 0;
  gif_.reset(EGifOpen(&sink_, sinkWrite, &error));
  if (!gif_) throw std::runtime_error(std::string("giflib could not start: ") + GifErrorString(error));
  EGifSetGifVersion(gif_.get(), true);

  // A GIF colour table has a power-of-two size; the unused entries stay black.
  int tableSize = 2;
  while (tableSize < static_cast<int>(palette.size())) tableSize *= 2;
  ColorMapObject* colourMap = GifMakeMapObject(tableSize, nullptr);
  if (colourMap == nullptr) throw std::runtime_error("giflib could not make the colour table");
  for (int index = 0; index < tableSize; ++index) {
    const PaletteEntry colour = index < static_cast<int>(palette.size()) ? palette[index] : PaletteEntry{};
    colourMap->Colors[index] = {colour.r, colour.g, colour.b};
  }
  const int result = EGifPutScreenDesc(gif_.get(), kScreenWidth, kScreenHeight, 8, 0, colourMap);
  GifFreeMapObject(colourMap);
  check(result, gif_.get(), "write the screen descriptor");

  // NETSCAPE2.0 application extension: loop count 0 repeats forever.
  static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  check(EGifPutExtensionLeader(gif_.get(), APPLICATION_EXT_FUNC_CODE), gif_.get(), "write the loop extension");
  check(EGifPutExtensionBlock(gif_.get(), sizeof kApplication, kApplication), gif_.get(), "write the loop extension");
  check(EGifPutExtensionBlock(gif_.get(), sizeof kLoopForever, kLoopForever), gif_.get(), "write the loop extension");
  check(EGifPutExtensionTrailer(gif_.get()), gif_.get(), "write the loop extension");
}

void GifWriter::CloseGif::operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }

void GifWriter::addFrame(const FramePixels& pixels) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = kGifFrameDelay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto extensionSize = static_cast<int>(EGifGCBToExtension(&control, extension));
  check(EGifPutExtension(gif_.get(), GRAPHICS_EXT_FUNC_CODE, extensionSize, extension), gif_.get(), "write the frame delay");
  check(EGifPutImageDesc(gif_.get(), 0, 0, kScreenWidth, kScreenHeight, false, nullptr), gif_.get(), "write a frame");
  FramePixels line = pixels;  // EGifPutLine takes a mutable buffer
  for (int y = 0; y < kScreenHeight; ++y)
    check(EGifPutLine(gif_.get(), line.data() + y * kScreenWidth, kScreenWidth), gif_.get(), "write a frame");
}

void GifWriter::finish() {
  int error = 0;
  if (EGifCloseFile(gif_.release(), &error) != GIF_OK)
    throw std::runtime_error(std::string("giflib could not finish the file: ") + GifErrorString(error));
}
