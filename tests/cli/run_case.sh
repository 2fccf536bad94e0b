#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one row of the command-line table: run_case.sh TABLE NAME PROGRAM=PATH...
set -u
table="$1"
name="$2"
shift 2
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; head -c 2000 "$out"
  echo "--- stderr:"; cat "$err"
  exit 1
}

trim() { printf '%s' "$1" | sed 's/^[[:space:]]*//; s/[[:space:]]*$//'; }

row="$(grep -E "^$name[[:space:]]*\|" "$table")" || { echo "no case $name in $table"; exit 1; }
IFS='|' read -r _ program target status out_holds err_holds arguments <<ROW
$row
ROW
program="$(trim "$program")"; target="$(trim "$target")"; status="$(trim "$status")"
out_holds="$(trim "$out_holds")"; err_holds="$(trim "$err_holds")"

path=""
for given in "$@"; do
  [ "${given%%=*}" = "$program" ] && path="${given#*=}"
done
[ -n "$path" ] || { echo "no path given for $program"; exit 1; }

eval "set -- $arguments"
case "$target" in
  file) "$path" "$@" >"$out" 2>"$err" </dev/null ;;
  /dev/full) "$path" "$@" >/dev/full 2>"$err" </dev/null ;;
  closed) "$path" "$@" >&- 2>"$err" </dev/null ;;
  *) fail "unknown standard output '$target'" ;;
esac
got=$?
[ "$got" -eq "$status" ] || fail "$program $* exited with $got, expected $status"

holds() {  # holds FILE EXPECTATION WHAT
  case "$2" in
    -) ;;
    empty) [ ! -s "$1" ] || fail "$3 is not empty" ;;
    *) grep -Eq -- "$2" "$1" || fail "$3 has no line matching: $2" ;;
  esac
}
holds "$out" "$out_holds" "standard output"
holds "$err" "$err_holds" "standard error"

if [ "$status" -eq 2 ]; then
  head -n 1 "$err" | grep -q "^$program: " || fail "the message does not begin with '$program: '"
  [ "$(tail -n 1 "$err")" = "Try '$program --help'." ] || fail "the message does not end with the --help hint"
fi
exit 0
