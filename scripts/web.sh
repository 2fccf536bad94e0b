#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the demo as a web page (the CMake preset web) into build/web/page/ (index.html and
# all it loads) and serves that folder on http://127.0.0.1:8000/ for a browser. Installs what
# is missing first.
#   scripts/web.sh [--build-only | --check] [CMake options...]
# --build-only stops after the build. --check then runs the page's checks (ctest --preset
# web): its 200 frame hashes under node and the page in headless Chromium, against the
# orbitals-capture of a native build made first, the preset REFERENCE_PRESET's (default demo;
# scripts/test.sh gives test). PORT sets the port, JOBS the number of compile jobs.
set -eu
cd "$(dirname "$0")/.."

mode=serve
case "${1:-}" in
  --build-only) mode=build; shift ;;
  --check) mode=check; shift ;;
esac
jobs="${JOBS:-$(nproc)}"

if [ "$mode" = check ]; then
  scripts/install-deps.sh test
  reference="${REFERENCE_PRESET:-demo}"
  scripts/build.sh "$reference"
  set -- -DORBITALS_REFERENCE_CAPTURE="$PWD/build/$reference/orbitals-capture" "$@"
else
  scripts/install-deps.sh web
fi
cmake --preset web "$@" >/dev/null
cmake --build --preset web -j "$jobs"

case "$mode" in
  build) exit 0 ;;
  check) exec ctest --preset web -j "$jobs" ;;
esac
port="${PORT:-8000}"
echo "Serving the demo on http://127.0.0.1:$port/ (Ctrl+C stops)"
exec python3 -m http.server --bind 127.0.0.1 --directory build/web/page "$port"
