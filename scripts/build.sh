#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures and builds one of the configurations of CMakePresets.json, each in a directory of
# its own (demo: build/demo/, test: build/test/), so that they never rebuild each other.
# BUILD_DIR puts it in another directory, for a build with another compiler beside it; the
# compiler is the preset's (clang++) unless CXX names another. JOBS sets the number of compile
# jobs (default: one a processor). Further arguments go to CMake's configure step.
# Usage: scripts/build.sh [demo|test|asan|tsan|fuzz|web] [CMAKE-ARGUMENT...]
set -eu
cd "$(dirname "$0")/.."
preset=demo
case "${1:-}" in -* | '') ;; *) preset="$1"; shift ;; esac
jobs="${JOBS:-$(nproc)}"
if [ -n "${CXX:-}" ]; then set -- -DCMAKE_CXX_COMPILER="$CXX" "$@"; fi
if [ -n "${BUILD_DIR:-}" ]; then
  cmake --preset "$preset" -B "$BUILD_DIR" "$@" >/dev/null
  cmake --build "$BUILD_DIR" -j "$jobs"
else
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
fi
