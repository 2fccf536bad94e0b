#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets (the CMake preset fuzz: clang's libFuzzer with AddressSanitizer
# and UBSan) into build-fuzz/ and runs each for the given number of seconds
# (default 60). CI runs a short round (scripts/fuzz.sh 25); for a real search run them for
# longer by hand, for example
#   scripts/fuzz.sh 3600 terminal_keys
# The corpus grows in build-fuzz/corpus/<target>/ from run to run; an input that fails is
# kept as build-fuzz/<target>-crash-* (run the target on it to see the failure again), and
# the whole log of each run is build-fuzz/<target>.log.
# Usage: scripts/fuzz.sh [seconds] [target...]   targets: terminal_keys window_keys
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-terminal_keys window_keys}"
scripts/install-deps.sh fuzz
out=build-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" >/dev/null
failed=0
for target in $targets; do
  mkdir -p "$out/corpus/$target"
  seeds=""
  [ -d "fuzz/seeds/$target" ] && seeds="fuzz/seeds/$target"
  # shellcheck disable=SC2086
  if "$out/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
      -artifact_prefix="$out/${target}-" "$out/corpus/$target" $seeds > "$out/$target.log" 2>&1; then
    echo "$target: $(grep -m1 '^Done ' "$out/$target.log"), corpus $(ls "$out/corpus/$target" | wc -l) inputs"
  else
    echo "$target: FAILED; the end of $out/$target.log:"
    tail -n 60 "$out/$target.log"
    failed=1
  fi
done
exit "$failed"
