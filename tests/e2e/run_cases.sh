#!/bin/bash
# End-to-end runs of the real program with redirected input and output, without
# a visible display. Usage: run_cases.sh PATH-TO-ORBITALS
set -u
orbitals="$1"
export SDL_VIDEODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

check() {  # name, expected status, actual status, expected output file or pattern, actual output
  local name="$1" want_status="$2" got_status="$3" want="$4" got="$5"
  if [ "$got_status" != "$want_status" ]; then
    echo "FAIL $name: exit status $got_status, expected $want_status"; failures=$((failures + 1)); return
  fi
  if ! printf '%s' "$got" | grep -qaE "$want"; then
    echo "FAIL $name: output $(printf '%s' "$got" | od -c | head -5), expected /$want/"; failures=$((failures + 1)); return
  fi
  passes=$((passes + 1)); echo "ok   $name"
}

check_exact() {  # name, expected status, actual status, expected bytes (printf format), actual output file
  local name="$1" want_status="$2" got_status="$3" want="$4" got_file="$5"
  printf "$want" > "$work/expected"
  if [ "$got_status" != "$want_status" ] || ! cmp -s "$work/expected" "$got_file"; then
    echo "FAIL $name: exit status $got_status (expected $want_status), output:"; od -c "$got_file" | head -5
    failures=$((failures + 1)); return
  fi
  passes=$((passes + 1)); echo "ok   $name"
}

"$orbitals" < /dev/null > "$work/out"; status=$?
check_exact "empty input ends after frame 0 and prints nothing" 0 $status "" "$work/out"

printf x | "$orbitals" > "$work/out"; status=$?
check "one byte: the rate line" 0 $status '^ [0-9.E+]+ '$'\r''$' "$(cat "$work/out")"
