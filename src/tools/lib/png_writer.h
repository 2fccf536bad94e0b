// SPDX-License-Identifier: MIT
#pragma once

#include "machine/byte_output.h"
#include "tools/lib/indexed_image.h"

namespace orbitals {

// Encodes the image as an 8-bit palette PNG with the image's own palette and
// the pixel shape of a 4:3 screen (pHYs).
void writePng(const IndexedImage& image, ByteOutput& output);

}  // namespace orbitals
