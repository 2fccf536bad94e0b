#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer, UBSan) into
# build-fuzz/ and runs each for the given number of seconds (default 60).
# Usage: scripts/fuzz.sh [seconds] [target...]   targets: terminal_keys window_keys
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets="${*:-terminal_keys window_keys}"
out=build-fuzz
mkdir -p "$out"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
  -ffp-contract=off -Wall -Wextra -Wpedantic -Wshadow -Werror -Isrc $(pkg-config --cflags sdl2)"
for target in $targets; do
  sources="fuzz/${target}_fuzz.cpp src/platform/window_keys.cpp"
  [ "$target" = terminal_keys ] && sources="$sources src/platform/terminal_keys.cpp"
  # shellcheck disable=SC2086
  clang++ $flags $sources -o "$out/${target}_fuzz"
  mkdir -p "$out/corpus/$target"
  seeds=""
  [ -d "fuzz/seeds/$target" ] && seeds="fuzz/seeds/$target"
  # shellcheck disable=SC2086
  "$out/${target}_fuzz" -max_total_time="$seconds" -timeout=5 -print_final_stats=1 \
    "$out/corpus/$target" $seeds
done
