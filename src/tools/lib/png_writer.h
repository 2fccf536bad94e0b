#pragma once

#include "tools/lib/byte_sink.h"
#include "tools/lib/indexed_image.h"

// Encodes the image as an 8-bit palette PNG with the image's own palette.
void writePng(const IndexedImage& image, const ByteSink& sink);
