#!/bin/sh
# Configures and builds one of the configurations of CMakePresets.json, each in a directory of
# its own (demo: build/demo/, test: build/test/), so that they never rebuild each other. Further
# arguments go to CMake's configure step. The compiler is the preset's (clang++) unless CXX
# names another.
# Usage: scripts/build.sh [demo|test|asan|tsan] [CMAKE-ARGUMENT...]
set -eu
cd "$(dirname "$0")/.."
preset="${1:-demo}"
[ $# -gt 0 ] && shift
if [ -n "${CXX:-}" ]; then set -- -DCMAKE_CXX_COMPILER="$CXX" "$@"; fi
cmake --preset "$preset" "$@" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
