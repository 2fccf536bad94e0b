#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing for the tests, builds, and runs the tests, stage by stage:
#   native  the programs' tests, built into build/test/: ctest --preset test
#   web     the web page's checks, built into build/web/: scripts/web.sh --check, against
#           build/test/'s orbitals-capture
#   arm64   the build for 64-bit ARM, built into build/arm64/ (scripts/build.sh arm64), and
#           its checks under qemu-aarch64: ctest --preset test -L arm64 (the native stage
#           runs them too once build/arm64/ is there, and skips them before)
# Usage: scripts/test.sh [native|web|arm64]...   (default: native and web, in that order)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 0 ] && set -- native web
for stage in "$@"; do
  case "$stage" in
    native | web | arm64) ;;
    *) echo "usage: $0 [native|web|arm64]..." >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh test
for stage in "$@"; do
  echo "== test.sh: $stage"
  case "$stage" in
    native)
      scripts/build.sh test
      ctest --preset test -j "${JOBS:-$(nproc)}"
      ;;
    web) REFERENCE_PRESET=test scripts/web.sh --check ;;
    arm64)
      scripts/install-deps.sh arm64
      scripts/build.sh arm64
      scripts/build.sh test
      ctest --preset test -L arm64 -j "${JOBS:-$(nproc)}"
      ;;
  esac
done
