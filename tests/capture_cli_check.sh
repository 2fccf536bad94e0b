#!/bin/sh
# SPDX-License-Identifier: MIT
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
  terminal-refused)
    # script(1) gives the tool a terminal as its standard output.
    command -v script >/dev/null || exit 77
    script -qec "'$tool' --frame 0 --png -; echo status \$?" /dev/null >"$out" 2>"$err" </dev/null
    grep -q "standard output is a terminal" "$out" || fail "binary output to a terminal not refused"
    grep -q "status 1" "$out" || fail "refusal did not exit with 1"
    [ "$(wc -c <"$out")" -lt 500 ] || fail "binary bytes reached the terminal"
    ;;
  file-size-limit)
    # Writes beyond RLIMIT_FSIZE fail with EFBIG (SIGXFSZ ignored): the old file stays, nothing is left behind.
    dir="$(mktemp -d)"; trap 'rm -rf "$out" "$err" "$dir"' EXIT
    echo old >"$dir/anim.gif"
    (ulimit -f 64; trap '' XFSZ; exec "$tool" --frames 0-9 --gif "$dir/anim.gif") >"$out" 2>"$err"
    [ $? -eq 1 ] || fail "a capture beyond the file size limit did not exit with 1"
    grep -q "'$dir/anim.gif': File too large" "$err" || fail "no message naming the file and the reason"
    [ "$(cat "$dir/anim.gif")" = old ] || fail "the old file was changed"
    [ "$(ls -A "$dir")" = anim.gif ] || fail "a partial file was left: $(ls -A "$dir")"
    ;;
  full-filesystem)
    # A 64 KiB tmpfs of its own (needs root and a mount namespace), filled by the GIF.
    [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null || exit 77
    dir="$(mktemp -d)"; trap 'rm -rf "$out" "$err" "$dir"' EXIT
    unshare --mount sh -c 'mount -t tmpfs -o size=64k orbitals-test "$1"' sh "$dir" 2>/dev/null || exit 77
    unshare --mount sh -c '
      mount -t tmpfs -o size=64k orbitals-test "$2" || exit 3
      echo old >"$2/anim.gif"
      "$1" --frames 0-9 --gif "$2/anim.gif" 2>&1
      echo "status $?"
      echo "old file: $(cat "$2/anim.gif")"
      echo "entries: $(ls -A "$2")"' sh "$tool" "$dir" >"$out" 2>"$err"
    grep -q "status 1" "$out" || fail "a capture into a full file system did not exit with 1"
    grep -q "'$dir/anim.gif': No space left on device" "$out" || fail "no message naming the file and the reason"
    grep -q "^old file: old$" "$out" || fail "the old file was changed"
    grep -q "^entries: anim.gif$" "$out" || fail "a partial file was left"
    ;;
  terminated)
    # SIGTERM while the GIF is being written: the old file stays, the temporary one goes.
    # (Not SIGINT: a background job of a script starts with SIGINT ignored, which the tool keeps.)
    dir="$(mktemp -d)"; trap 'rm -rf "$out" "$err" "$dir"' EXIT
    echo old >"$dir/anim.gif"
    "$tool" --gif "$dir/anim.gif" >"$out" 2>"$err" &
    pid=$!
    tries=0
    until [ -n "$(find "$dir" -name '.anim.gif.*')" ]; do
      tries=$((tries + 1)); [ "$tries" -lt 500 ] || fail "no temporary file appeared"
      sleep 0.01
    done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ "$status" -eq 143 ] || fail "the terminated capture exited with $status, expected 143"
    [ "$(cat "$dir/anim.gif")" = old ] || fail "the old file was changed"
    [ "$(ls -A "$dir")" = anim.gif ] || fail "a partial file was left: $(ls -A "$dir")"
    ;;
  symbolic-link)
    # Onto a link whose file is not there yet, and again when it is: the link stays a link,
    # its file is the PNG. A link into a missing folder is refused, naming where it leads.
    dir="$(mktemp -d)"; trap 'rm -rf "$out" "$err" "$dir"' EXIT
    mkdir "$dir/files"
    ln -s files/frame.png "$dir/link.png"
    for turn in new again; do
      expect 0 --frame 0 --png "$dir/link.png"
      [ -L "$dir/link.png" ] || fail "the link was replaced ($turn)"
      [ "$(head -c 4 "$dir/files/frame.png" | od -An -c | tr -d ' ')" = '211PNG' ] || fail "no PNG behind the link ($turn)"
      [ "$(ls -A "$dir/files")" = frame.png ] || fail "files left beside it: $(ls -A "$dir/files")"
    done
    ln -s missing/frame.png "$dir/nowhere.png"
    expect 1 --frame 0 --png "$dir/nowhere.png"
    grep -q "'$dir/nowhere.png' (a symbolic link to '$dir/missing/frame.png'): No such file or directory" "$err" ||
      fail "no message naming the link, where it leads and why"
    ;;
  *)
    fail "unknown check $check"
    ;;
esac
