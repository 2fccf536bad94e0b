#!/bin/sh
# Runs orbitals-capture (path $1) for one check ($2); fails with a reason.
set -u
tool="$1"
check="$2"
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

fail() {
  echo "FAIL: $*"
  echo "--- stdout:"; cat "$out"
  echo "--- stderr:"; cat "$err"
  exit 1
}

# expect STATUS ARGS...: runs the tool, checks its exit status.
expect() {
  want="$1"; shift
  "$tool" "$@" >"$out" 2>"$err"
  got=$?
  [ "$got" -eq "$want" ] || fail "orbitals-capture $* exited with $got, expected $want"
}

case "$check" in
  stats-frame-0)
    expect 0 --stats --frames 0-0
    grep -Eq '^0 [0-9]+ [0-9]+ 73940ef757e0ac01$' "$out" || fail "frame 0 line with hash 73940ef757e0ac01 missing"
    [ "$(grep -Ec '^[0-9]+ ' "$out")" -eq 1 ] || fail "expected exactly one frame line"
    grep -q '^summary: 1 frames' "$out" || fail "summary line missing"
    ;;
  unwritable-path)
    path=/nonexistent-orbitals-dir/frame.png
    expect 1 --frame 0 --png "$path"
    grep -q "'$path': No such file or directory" "$err" || fail "no message naming the path and the reason"
    ;;
  full-device)
    expect 1 --frames 0-1 --raw /dev/full
    grep -q "No space left on device" "$err" || fail "write error not reported"
    "$tool" --stats --frames 0-0 >/dev/full 2>"$err"
    [ $? -eq 1 ] || fail "--stats into /dev/full did not exit with 1"
    grep -q "cannot write standard output: No space left on device" "$err" || fail "stdout error not reported"
    ;;
  bad-arguments)
    expect 2 --frame 200 --png x.png
    grep -q "bad frame number '200'" "$err" || fail "no reason given"
    expect 2 --frames 9-3 --gif x.gif
    expect 2 --bogus
    expect 2 --png
    expect 2 --frame 1 --png a.png --raw b.raw
    [ ! -e x.png ] && [ ! -e a.png ] || fail "a file was written despite bad arguments"
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
