// SPDX-License-Identifier: MIT
#pragma once

// The SIMD vocabulary the lane kernel is written in, one per kind of
// processor; each gives the same names (see lanes_x86.h).
#if defined(__x86_64__) || defined(__i386__) || defined(__EMSCRIPTEN__)
#include "renderer/lanes_x86.h"
#elif defined(__aarch64__)
#include "renderer/lanes_generic.h"
#else
#error "the lane kernel has no vocabulary for this processor"
#endif
