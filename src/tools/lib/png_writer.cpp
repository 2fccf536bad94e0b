// SPDX-License-Identifier: MIT
#include "tools/lib/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace orbitals {

namespace {

void writeOut(png_structp png, png_bytep data, png_size_t length) {
  static_cast<ByteOutput*>(png_get_io_ptr(png))->write(std::string_view(reinterpret_cast<const char*>(data), length));
}

void flushOut(png_structp) {}

// libpng reports errors by longjmp, so this frame holds only trivial objects;
// returns false when libpng gave up.
bool encode(ByteOutput& output, const png_color* palette, int paletteSize, png_bytep* rows) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &output, writeOut, flushOut);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, paletteSize);
  // The pixels' shape, as pixels per unit across and down (narrower pixels: more of them).
  png_set_pHYs(png, info, kPixelAspectHeight, kPixelAspectWidth, PNG_RESOLUTION_UNKNOWN);
  png_set_rows(png, info, rows);
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void writePng(const IndexedImage& image, ByteOutput& output) {
  png_color palette[kPaletteSize];
  const int paletteSize = static_cast<int>(image.palette.size());
  for (int index = 0; index < paletteSize; ++index)
    palette[index] = {image.palette[index].r, image.palette[index].g, image.palette[index].b};
  png_bytep rows[kScreenHeight];
  for (int y = 0; y < kScreenHeight; ++y) rows[y] = const_cast<png_bytep>(image.pixels.data() + y * kScreenWidth);
  if (!encode(output, palette, paletteSize, rows)) throw std::runtime_error("libpng could not encode the image");
}

}  // namespace orbitals
