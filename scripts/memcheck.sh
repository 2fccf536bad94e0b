#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs the real programs (orbitals, orbitals-capture) under valgrind's memcheck
# and fails on any memory error, any block definitely lost, any file descriptor the run
# opened and left open at exit (only 0, 1, 2 and inherited ones may be open), and any process
# of the run still there after it.
#
# orbitals returns from main with what it made released; the blocks still reachable at exit
# are the libraries' own (SDL's state beyond its video subsystem, glib's tables under chafa),
# not leaks. Valgrind does not raise floating-point traps and computes long double with 64
# bits: these runs check memory, not the picture.
#
# They are built into build/memcheck/ with the tools linked dynamically, as the package has
# them: valgrind follows the allocations of a program through the shared C library's malloc,
# which a statically linked program does not call.
# Usage: scripts/memcheck.sh   (installs what is missing and builds build/memcheck/ first)
set -u
cd "$(dirname "$0")/.." || exit 1
scripts/install-deps.sh memcheck
build="$PWD/build/memcheck"
BUILD_DIR="$build" scripts/build.sh demo -DORBITALS_STATIC_TOOLS=OFF
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

fail() {
  echo "FAIL $1: $2"
  [ -f "$work/$1.valgrind" ] && sed -n '/ERROR SUMMARY\|definitely lost\|Invalid\|uninitialised/p' "$work/$1.valgrind" | head -20
  failures=$((failures + 1))
}

# Judges one finished run: its exit status, valgrind's log, and that no process of its
# session (the run was its session's leader) is left.
judge() {  # name, expected exit status, actual exit status, session id
  local name="$1" want="$2" got="$3" session="$4" log="$work/$1.valgrind" opened left
  if [ "$got" = 99 ]; then fail "$name" "memcheck found errors (log follows)"; cat "$log"; return; fi
  if [ "$got" != "$want" ]; then fail "$name" "exit status $got, expected $want"; return; fi
  # Descriptors that valgrind saw the run open and not close; inherited ones are not the run's.
  opened="$(awk '/^==[0-9]+== Open / { fd = $0; next }
                 fd != "" && /inherited from parent/ { fd = ""; next }
                 fd != "" { print fd; fd = "" }' "$log")"
  if [ -n "$opened" ]; then fail "$name" "file descriptors left open at exit:"; echo "$opened"; return; fi
  # Zombies have ended: they wait only for a parent outside the run to reap them.
  left="$(ps -s "$session" -o stat=,pid=,args= | awk '$1 !~ /^Z/')"
  if [ -n "$left" ]; then fail "$name" "processes left behind: $left"; return; fi
  passes=$((passes + 1))
  echo "ok   $name: $(grep -o 'in use at exit: .*' "$log") (none lost), no descriptor or process left"
}

valgrind_options="--error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect"
valgrind_options="$valgrind_options --show-leak-kinds=definite,indirect,possible --track-fds=yes"

# A headless run with redirected input and output, as its own session.
headless() {  # name, expected exit status, standard input, program and arguments...
  local name="$1" want="$2" input="$3"; shift 3
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=dummy setsid valgrind $valgrind_options --log-file="$work/$name.valgrind" "$@" \
    < "$input" > "$work/$name.out" 2> "$work/$name.err" &
  local session=$!
  wait "$session"
  judge "$name" "$want" "$?" "$session"
}

printf x > "$work/one-key"
headless orbitals-no-input 0 /dev/null "$build/orbitals"
headless orbitals-one-key 0 "$work/one-key" "$build/orbitals"
headless capture-stats 0 /dev/null "$build/orbitals-capture" --stats --frames 0-1
headless capture-png 0 /dev/null "$build/orbitals-capture" --frame 0 --png "$work/frame.png"
headless capture-gif 0 /dev/null "$build/orbitals-capture" --frames 0-1 --gif "$work/frames.gif"
headless capture-raw 0 /dev/null "$build/orbitals-capture" --frames 0-1 --raw "$work/frames.raw"
headless capture-unwritable 1 /dev/null "$build/orbitals-capture" --frame 0 --png /nonexistent-dir/frame.png

# On a terminal (a tmux pane, its own session): the terminal picture and the terminal's
# keyboard. Two keys typed together: the first stops the animation, the second ends the
# final wait.
# shellcheck disable=SC2086
SESSION_FILE="$work/terminal-session" scripts/run-on-terminal.sh xy \
  valgrind $valgrind_options --log-file="$work/orbitals-terminal.valgrind" "$build/orbitals"
judge orbitals-terminal 0 "$?" "$(cat "$work/terminal-session")"

echo "memcheck: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
