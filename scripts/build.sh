#!/bin/sh
# Configures and builds into build/ (the directory can be set with BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
build_dir="${BUILD_DIR:-build}"
# clang++ where it is installed, unless CXX names another compiler: clang 14's
# code for the lane tracer runs about a fifth faster than GCC 12's. (A build
# directory keeps the compiler it was first configured with.)
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null 2>&1; then export CXX=clang++; fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" "$@" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
