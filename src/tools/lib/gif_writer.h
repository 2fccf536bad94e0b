// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <span>

#include "machine/byte_output.h"
#include "tools/lib/frame_sequence.h"
#include "tools/lib/indexed_image.h"

struct GifFileType;

namespace orbitals {

// An animated GIF of 320 x 200 frames sharing one palette, looping forever,
// each frame shown for kGifFrameDelay hundredths of a second, with the pixel
// shape of a 4:3 screen in its aspect byte. The first frame is stored whole;
// each later one only as the rectangle around the pixels that changed, drawn
// over the last, with the unchanged pixels in it transparent.
inline constexpr int kGifFrameDelay = 4;

class GifWriter {
 public:
  // Writes the header, the palette and the loop extension.
  GifWriter(std::span<const PaletteEntry> palette, ByteOutput& output);
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Adds a frame; its indices refer to the palette given at the start.
  void addFrame(const FramePixels& pixels);
  // Writes the trailer.
  void finish();

 private:
  struct CloseGif {
    void operator()(GifFileType* gif) const;
  };
  std::unique_ptr<GifFileType, CloseGif> gif_;
  ByteOutput& output_;
  std::unique_ptr<FramePixels> shown_;  // the picture so far; none before the first frame
};

}  // namespace orbitals
