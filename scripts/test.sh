#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing for the tests, builds, and runs the tests, stage by stage:
#   native  the programs' tests, built into build/test/: ctest --preset test
#   web     the web page's checks, built into build/web/: scripts/web.sh --check, against
#           build/test/'s orbitals-capture
# Usage: scripts/test.sh [native|web]...   (default: both, in that order)
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 0 ] && set -- native web
for stage in "$@"; do
  case "$stage" in
    native | web) ;;
    *) echo "usage: $0 [native|web]..." >&2; exit 2 ;;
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
  esac
done
