#!/bin/sh
# SPDX-License-Identifier: MIT
# How much faster `orbitals-capture --stats` runs than a GCC build of the
# straightforward long-double renderer doing the same work, whole processes
# (start-up, rendering, hashing, output) side by side: the two take turns, each
# turn's ratio is its own, and the median of the turns' ratios is printed. Both
# must print the same statistics and hashes.
#
#   scripts/whole-process-speed.sh [TURNS]                 (default 9, at least 5)
#   scripts/whole-process-speed.sh --threads N [TURNS]
#
# ORBITALS_RENDERER picks the fast side's lanes (default avx2: most machines
# have AVX2 and not AVX-512); the reference is built into build-gcc/ with g++.
# With --threads N the fast side renders on N threads, and the reference is the
# same build on one. Without it both run on one processor, the last one, or the
# one PIN_CPU names (with taskset, where it is installed).
set -eu
cd "$(dirname "$0")/.."
threads=""
if [ "${1:-}" = "--threads" ]; then
  threads="${2:?--threads needs a number of threads}"
  shift 2
fi
turns="${1:-9}"
if [ "$turns" -lt 5 ]; then echo "at least 5 turns" >&2; exit 2; fi
lanes="${ORBITALS_RENDERER:-avx2}"

# The fast side is the demo build (build/demo/, clang); the reference the same
# configuration built by GCC into build-gcc/, or with --threads the fast build
# on one thread.
scripts/build.sh demo >/dev/null
fast="build/demo/orbitals-capture"
onOneCore=""
if [ -z "$threads" ] && command -v taskset >/dev/null; then onOneCore="taskset -c ${PIN_CPU:-$(($(nproc) - 1))}"; fi
if [ -n "$threads" ]; then
  runReference() { ORBITALS_RENDERER="$lanes" "$fast" --stats --threads 1; }
  runFast() { ORBITALS_RENDERER="$lanes" "$fast" --stats --threads "$threads"; }
  referenceName="$lanes lanes on 1 thread"
  fastName="$lanes lanes on $threads threads"
else
  CXX=g++ BUILD_DIR=build-gcc scripts/build.sh demo >/dev/null
  runReference() { ORBITALS_RENDERER=straightforward $onOneCore build-gcc/orbitals-capture --stats; }
  runFast() { ORBITALS_RENDERER="$lanes" $onOneCore "$fast" --stats; }
  compiler() { "$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$1/CMakeCache.txt")" --version | head -1; }
  referenceName="straightforward long double, built by $(compiler build-gcc)"
  fastName="$lanes lanes, built by $(compiler build/demo)"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }
# Runs "$@" with its output into $1's file; prints the wall time in nanoseconds.
timed() {
  out="$1"
  shift
  start="$(now)"
  "$@" >"$out"
  echo $(($(now) - start))
}

# One untimed run of each first, so both start from a warm file cache.
runReference >"$work/reference.txt"
runFast >"$work/fast.txt"
: >"$work/times"
turn=0
while [ "$turn" -lt "$turns" ]; do
  r="$(timed "$work/reference.txt" runReference)"
  f="$(timed "$work/fast.txt" runFast)"
  # The time lines differ; every frame's line and the summary must not.
  grep -v '^time:' "$work/reference.txt" >"$work/r"
  grep -v '^time:' "$work/fast.txt" >"$work/f"
  if ! cmp -s "$work/r" "$work/f"; then
    echo "MISMATCH: the two captures print different statistics or hashes" >&2
    exit 1
  fi
  echo "$r $f" >>"$work/times"
  turn=$((turn + 1))
done

machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
avx512="no AVX-512"
grep -qw avx512f /proc/cpuinfo && avx512="with AVX-512"
echo "machine: $machine, $(nproc) processors, $avx512"
echo "reference: $referenceName"
echo "fast: $fastName"
echo "orbitals-capture --stats, all 200 frames, whole processes, $turns turns taking turns${onOneCore:+, on one processor ($onOneCore)}:"
awk '
  function median(values, n,    i, j, swap) {
    for (i = 1; i <= n; ++i)
      for (j = i + 1; j <= n; ++j)
        if (values[j] < values[i]) { swap = values[i]; values[i] = values[j]; values[j] = swap }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { ++n; reference[n] = $1 / 1e6; fast[n] = $2 / 1e6; ratio[n] = $1 / $2 }
  END {
    printf "  reference %.1f ms, fast %.1f ms (medians)\n", median(reference, n), median(fast, n)
    printf "  speed-up %.2fx (median of the turns'"'"' ratios)\n", median(ratio, n)
  }' "$work/times"
echo "statistics and all 200 hashes equal"
