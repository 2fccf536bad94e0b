#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds with sanitizers and runs the tests and the real program under them:
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer (and LeakSanitizer), into build-asan/
#   tsan  ThreadSanitizer, into build-tsan/
#   all   both (the default)
# The builds and the tests are the CMake presets of the same names (CMakePresets.json), so
# that `cmake --preset asan && cmake --build --preset asan && ctest --preset asan` does the
# same by hand. Every sanitizer report fails: the presets make a report end its process with
# status 66, and here every report is also written to build-<name>/sanitizer-reports/, which
# must stay empty, so that one in a process whose status nobody checks counts all the same.
# (GCC's UBSan runtime beside ASan writes only to standard error: its reports are looked for
# in the output of the tests and of the program runs as well.)
# Usage: scripts/sanitize.sh [asan|tsan|all]
set -u
cd "$(dirname "$0")/.." || exit 1
case "${1:-all}" in
  asan | tsan) sanitizers="$1" ;;
  all) sanitizers="asan tsan" ;;
  *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
scripts/install-deps.sh sanitize || exit 1
jobs="${JOBS:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
summary=""
failed=0

# ThreadSanitizer needs the address layout it was built for, which the randomisation of
# newer kernels (vm.mmap_rnd_bits above 28) breaks; without randomisation it always works.
report_pattern='runtime error:|(ERROR|WARNING): [A-Za-z]+Sanitizer'

without_aslr=()
setarch -R true 2>/dev/null && without_aslr=(setarch -R)

# The real program, headless (no input; one key) and on a terminal through the whole
# animation until two keys: the first stops it, the second ends the final wait.
run_program() {  # build directory, command prefix...
  local build="$1" failures=0 status; shift
  printf x > "$work/one-key"
  for input in /dev/null "$work/one-key"; do
    SDL_VIDEODRIVER=dummy "$@" "$build/orbitals" < "$input" > "$work/out" 2> "$work/err"
    status=$?
    grep -qE "$report_pattern" "$work/err" && status=66
    # A frame 0 drawn within one clock step ends with the report of the division by zero (1).
    if [ "$status" -ne 0 ] && ! { [ "$status" -eq 1 ] && grep -q '^Overflow in module' "$work/out"; }; then
      echo "FAIL orbitals with input $input: exit status $status"; cat "$work/out" "$work/err"
      failures=$((failures + 1))
    fi
  done
  scripts/run-on-terminal.sh xy "$@" "$build/orbitals"
  status=$?
  if [ "$status" -ne 0 ]; then echo "FAIL orbitals on a terminal: exit status $status"; failures=$((failures + 1)); fi
  echo "orbitals: $((3 - failures)) of 3 runs passed"
  return "$failures"
}

for sanitizer in $sanitizers; do
  build="build-$sanitizer"
  reports="$PWD/$build/sanitizer-reports"
  rm -rf "$reports"
  mkdir -p "$reports"
  prefix=()
  case "$sanitizer" in
    asan) export ASAN_OPTIONS="log_path=$reports/asan" ;;
    tsan) export TSAN_OPTIONS="log_path=$reports/tsan"; prefix=("${without_aslr[@]}") ;;
  esac
  problems=""
  tests_line="no tests run"
  echo "== $sanitizer: build into $build/"
  if ! { cmake --preset "$sanitizer" >/dev/null && "${prefix[@]}" cmake --build --preset "$sanitizer" -j "$jobs"; }; then
    problems="$problems; build failed"
  else
    echo "== $sanitizer: tests"
    "${prefix[@]}" ctest --preset "$sanitizer" -j "$jobs" 2>&1 | tee "$work/ctest" | grep -v '^ *Start \|Passed'
    [ "${PIPESTATUS[0]}" -eq 0 ] || problems="$problems; tests failed"
    tests_line="$(grep -E '^[0-9]+% tests passed' "$work/ctest")"
    if grep -qE "$report_pattern" "$build/Testing/Temporary/LastTest.log"; then
      problems="$problems; sanitizer reports in the output of the tests"
    fi
    echo "== $sanitizer: the real program"
    run_program "$build" "${prefix[@]}" || problems="$problems; program runs failed"
  fi
  if [ -n "$(ls -A "$reports")" ]; then
    echo "== $sanitizer: sanitizer reports"
    for report in "$reports"/*; do echo "--- $report"; cat "$report"; done
    problems="$problems; $(find "$reports" -type f | wc -l) sanitizer reports in $reports"
  fi
  unset ASAN_OPTIONS TSAN_OPTIONS
  if [ -n "$problems" ]; then
    failed=1
    summary="$summary$sanitizer: FAILED (${problems#; }), $tests_line"$'\n'
  else
    summary="$summary$sanitizer: passed, $tests_line"$'\n'
  fi
done

printf '%s' "$summary"
exit "$failed"
