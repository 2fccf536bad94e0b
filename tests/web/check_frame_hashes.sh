#!/bin/sh
# SPDX-License-Identifier: MIT
# The 200 frames as the web page's renderer draws them under node must hash as the native
# renderer's do.   check_frame_hashes.sh ORBITALS_CAPTURE FRAME_HASHES_JS
set -eu
capture="$1"
frame_hashes_js="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$capture" --stats | awk '/^[0-9]+ / { print $1, $4 }' > "$scratch/native"
# Node 20 loads this emscripten's output only without its experimental fetch.
node --no-experimental-fetch "$frame_hashes_js" > "$scratch/wasm"

frames="$(wc -l < "$scratch/wasm")"
if [ "$frames" -ne 200 ]; then
  echo "the WebAssembly renderer gave $frames frames, not 200" >&2
  exit 1
fi
if ! diff "$scratch/native" "$scratch/wasm" > "$scratch/differences"; then
  echo "frames whose hashes differ (< native, > WebAssembly):" >&2
  cat "$scratch/differences" >&2
  exit 1
fi
echo "200 frames: the WebAssembly hashes equal the native ones"
