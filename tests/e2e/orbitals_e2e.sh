#!/bin/bash
# One end-to-end case of the real program, run as a user runs it:
#   orbitals_e2e.sh ORBITALS CLOSE-WINDOW-TOOL CASE
# Exit status 0: passed, 1: failed, 77: skipped (a tool it needs is missing).
#
# Each case checks the exact bytes on standard output, the exit status, and, where
# a terminal is involved, that the terminal is left as it was. Terminal cases run in
# a tmux pane of their own (a tmux server on a socket of its own), window cases on an
# X server of their own, all in a temporary directory of their own: cases run in parallel.
#
# The clock has hundredth-second steps and frame 0 takes a few milliseconds, so where
# the outcome depends on the elapsed time the clock is pinned with faketime: frozen, or
# moving by a fixed step at every reading ("@<start> i<step>"). Always through the
# faketime command: it makes the shared memory that libfaketime keeps its state in and
# removes it afterwards (the program ends with _exit, so a library left to make its own
# would leave it behind, and a later process with the same pid would pick up that stale
# state). libfaketime opens files of its own at start-up, which would take a closed
# standard descriptor, so the closed-descriptor cases move the clock by delaying the key.
set -u
orbitals=$1
close_window=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitals-e2e.XXXXXX")
socket="orbitals-e2e-$$"
xvfb_pid=""
failures=0
export LC_ALL=C
unset TMUX

cleanup() {
  # A program that outlived its case is ours to stop: by its pid, never by name.
  if [ -s "$work/pid" ] && kill -0 "$(cat "$work/pid")" 2>/dev/null; then
    echo "FAIL: the program was still running at the end of the case"
    kill -KILL "$(cat "$work/pid")" 2>/dev/null
  fi
  tmux -L "$socket" kill-server 2>/dev/null
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

skip() { echo "skipped: $*"; exit 77; }
need() { for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"; done; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# wait_until SECONDS COMMAND...: polls COMMAND every 20 ms until it succeeds; false
# when SECONDS have passed first.
wait_until() {
  local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
  shift
  until "$@"; do
    ((${EPOCHREALTIME/./} < deadline)) || return 1
    sleep 0.02
  done
}

# ---- the clock ---------------------------------------------------------------------

# use_clock SPEC: sets clock to the words that run a command with the time of day as
# SPEC (libfaketime's form) says. The monotonic clock stays real: the main thread's
# timed waits go to the kernel with it.
use_clock() {
  need faketime
  clock=(faketime -m --exclude-monotonic -f "$1")
}
frozen_clock='2026-01-01 12:00:00'
# Every reading one second after the one before: the rate is frames / 1.
stepping_clock='@2026-01-01 12:00:00 i1.0'

# Where the picture goes: nowhere visible, the terminal, the X server's window.
dummy=(env SDL_VIDEODRIVER=dummy)
terminal=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER)
x_window=(env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11)
# The program in a pane, noting its pid first (it may run under faketime, which forks).
# shellcheck disable=SC2016 # expanded by that shell
program=(sh -c 'echo $$ > "$0/pid"; exec "$1"' "$work" "$orbitals")

# ---- checks ------------------------------------------------------------------------

show_bytes() { od -An -c "$1" | head -n 8; }

expect_status() {  # what, expected, actual
  [ "$3" = "$2" ] || fail "$1: exit status $3, expected $2"
}

expect_bytes() {  # file, expected bytes as a printf format
  # shellcheck disable=SC2059 # the expected bytes are written as a format, escapes and all
  printf -- "$2" > "$work/expected"
  if ! cmp -s "$work/expected" "$1"; then
    fail "output differs from the expected bytes"
    echo "expected:"; show_bytes "$work/expected"
    echo "got:"; show_bytes "$1"
  fi
}

expect_matching() {  # file, extended regular expression the whole content must match
  local content
  content=$(cat "$1"; printf .)
  content=${content%.}
  if ! [[ $content =~ ^$2$ ]]; then
    fail "output does not match /$2/"
    show_bytes "$1"
  fi
}

# report MESSAGE: sets report to the pattern of the run-time error report on an output
# that is not the terminal.
report() { printf -v report '\r\n%s in module ORBITALS at address [0-9A-F]{4}:[0-9A-F]{4}\r\n' "$1"; }
# With the stepping clock the rate is the number of frames: below 200 when a key stopped them.
stopped_early=$' 1?[0-9]?[0-9] \r\n'

# ---- standard input and output redirected ------------------------------------------

# run OUT COMMAND...: COMMAND (the program, bounded in time) with standard output to OUT;
# sets status.
run() {
  local out=$1
  shift
  timeout -k 2 20 "$@" > "$out" 2> "$work/stderr"
  status=$?
  [ "$status" = 124 ] && fail "the run did not end"
}

# The program waits for its input: in a read of standard input or in poll (Linux x86-64:
# read is system call 0, its first argument the descriptor; poll is system call 7).
reading_input() { grep -qsE '^(0 0x0|7) ' /proc/"$pid"/task/*/syscall; }
exited() { ! kill -0 "$pid" 2>/dev/null; }

# ---- terminal runs in a tmux pane ----------------------------------------------------

T() { tmux -L "$socket" -f /dev/null "$@"; }

# pane_run OUTPUT COMMAND...: COMMAND in a new 100 x 40 pane, its standard input the
# pane's terminal (see in_pane.sh for OUTPUT); waits until it has started.
pane_run() {
  need tmux
  T new-session -d -x 100 -y 40 "$here/in_pane.sh" "$work" "$@" || { fail "tmux did not start"; exit 1; }
  wait_until 10 test -s "$work/pid" || { fail "the program did not start"; exit 1; }
  pid=$(cat "$work/pid")
}
pane_flag() { T display -p "#{$1}"; }
picture_shown() { [ "$(pane_flag alternate_on)" = 1 ]; }
# The program has taken the terminal's input (Ctrl+C typed before that is an interrupt).
input_taken() { stty -F "$(pane_flag pane_tty)" -a | grep -qw -- -isig; }
# The rate is drawn into the picture's black border, in the pane's top rows.
rate_drawn() { T capture-pane -p -S 0 -E 3 | grep -q '[^ ]'; }
pane_has() { T capture-pane -p | grep -qE "$1"; }
ended() { test -s "$work/status"; }
alive() { kill -0 "$pid" 2>/dev/null && ! ended; }
keys() { T send-keys "$@"; }
# The prompt after an error report pauses and then empties the keyboard buffer before
# it waits: like a user, press the key again until the program has ended.
press_once() { ended || { keys "$1"; sleep 0.1; ended; }; }
press_until_ended() { wait_until 10 press_once "$1"; }

# Waits for the end of the run and checks its status and that the terminal is as it
# was: same mode, normal screen, cursor shown, no process of the run left.
expect_end() {  # expected exit status
  if ! wait_until 10 ended; then
    fail "the program did not end"
    return
  fi
  expect_status "the run" "$1" "$(cat "$work/status")"
  cmp -s "$work/stty.before" "$work/stty.after" ||
    fail "terminal mode changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen is still on"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is still hidden"
  local pane_pid left
  pane_pid=$(pane_flag pane_pid)
  left=$(ps -o pid=,args= -s "$pane_pid" | awk -v pane="$pane_pid" '$1 != pane')
  [ -z "$left" ] || fail "processes left behind: $left"
}

# ---- the window on an X server of its own --------------------------------------------

start_x_server() {
  need Xvfb xdotool
  # -displayfd: the server takes a free display number itself, so parallel cases never meet.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3> "$work/display" > "$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 10 grep -qx '[0-9][0-9]*' "$work/display" || { fail "Xvfb did not start"; exit 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}
find_window() { window=$(xdotool search --name '^Orbitals$' 2>/dev/null | tail -n 1); [ -n "$window" ]; }
# SDL makes its window again when it sets up the renderer: the first one found may be
# gone a moment later. The window that stays is the one to use.
window_settled() {
  find_window || return 1
  local first=$window
  sleep 0.1
  find_window && [ "$window" = "$first" ]
}
wait_for_window() { wait_until 10 window_settled || { fail "no window named Orbitals"; exit 1; }; }

# ---- the cases -------------------------------------------------------------------------

case $case_name in

  # Standard input ----------------------------------------------------------------------

  stdin-dev-null)  # the end of input at frame 0's key poll ends the run, silently
    run "$work/out" "${dummy[@]}" "$orbitals" < /dev/null
    expect_status "/dev/null as input" 0 "$status"
    expect_bytes "$work/out" ''
    ;;

  stdin-empty-file)
    : > "$work/empty"
    run "$work/out" "${dummy[@]}" "$orbitals" < "$work/empty"
    expect_status "an empty file as input" 0 "$status"
    expect_bytes "$work/out" ''
    ;;

  stdin-one-byte)  # the byte stops the loop after frame 0; the end of input ends the final wait
    printf x > "$work/in"
    use_clock "$stepping_clock"
    run "$work/out" "${clock[@]}" "${dummy[@]}" "$orbitals" < "$work/in"
    expect_status "one byte of input" 0 "$status"
    expect_bytes "$work/out" ' 0 \r\n'
    ;;

  stdin-binary)  # NUL and FFh are keys like any other: one stops the loop, one ends the wait
    printf '\000\377rest' > "$work/in"
    # The same open file as input to both, so that cat shows what the program left unread.
    use_clock "$stepping_clock"
    (
      timeout -k 2 20 "${clock[@]}" "${dummy[@]}" "$orbitals"
      echo "status $?"
      cat
    ) < "$work/in" > "$work/out" 2> "$work/stderr"
    expect_bytes "$work/out" ' 0 \r\nstatus 0\nrest'
    ;;

  stdin-endless)  # /dev/zero: a NUL stops the loop after frame 0, the next ends the wait
    use_clock "$stepping_clock"
    run "$work/out" "${clock[@]}" "${dummy[@]}" "$orbitals" < /dev/zero
    expect_status "/dev/zero as input" 0 "$status"
    expect_bytes "$work/out" ' 0 \r\n'
    ;;

  stdin-closed)  # no standard input at all counts as input that has ended
    run "$work/out" "${dummy[@]}" "$orbitals" 0<&-
    expect_status "closed standard input" 0 "$status"
    expect_bytes "$work/out" ''
    ;;

  # Standard output ---------------------------------------------------------------------

  stdout-pipe-closed)  # writes to a pipe nobody reads fail quietly: never killed by SIGPIPE
    # A pipe whose only reader is gone before the program starts: a FIFO opened for
    # reading and writing, then for writing alone, then closed for reading.
    use_clock "$stepping_clock"
    stepping=("${clock[@]}")
    use_clock "$frozen_clock"
    frozen=("${clock[@]}")
    mkfifo "$work/fifo"
    # shellcheck disable=SC2094 # opening both ends of the FIFO is the point
    exec 5<> "$work/fifo" 6> "$work/fifo" 5<&-
    printf x | timeout -k 2 20 "${stepping[@]}" "${dummy[@]}" "$orbitals" >&6 2> "$work/stderr"
    expect_status "the rate line into a closed pipe" 0 "$?"
    printf x | timeout -k 2 20 "${frozen[@]}" "${dummy[@]}" "$orbitals" >&6 2> "$work/stderr"
    expect_status "the error report into a closed pipe" 1 "$?"
    exec 6>&-
    # The everyday form, where the reader may go before or after the write.
    printf x | timeout -k 2 20 "${stepping[@]}" "${dummy[@]}" "$orbitals" 2> "$work/stderr" | head -c0
    expect_status "piped into head -c0" 0 "${PIPESTATUS[1]}"
    ;;

  stdout-full)  # write errors are ignored: the status is the run's own
    use_clock "$stepping_clock"
    printf x | timeout -k 2 20 "${clock[@]}" "${dummy[@]}" "$orbitals" > /dev/full 2> "$work/stderr"
    expect_status "the rate line into /dev/full" 0 "$?"
    use_clock "$frozen_clock"
    printf x | timeout -k 2 20 "${clock[@]}" "${dummy[@]}" "$orbitals" > /dev/full 2> "$work/stderr"
    expect_status "the error report into /dev/full" 1 "$?"
    ;;

  stdout-closed)  # the rate line goes nowhere, and no file opened later receives it
    mkfifo "$work/keys"
    (exec "${dummy[@]}" "$orbitals" < "$work/keys" 1>&- 2> "$work/stderr") &
    pid=$!
    echo "$pid" > "$work/pid"
    exec 7> "$work/keys"
    # Once the program waits for its first key, everything it opens at start-up is open.
    wait_until 10 reading_input || fail "the program never read its input"
    output=$(readlink /proc/"$pid"/fd/1)
    [ -z "$output" ] || [ "$output" = /dev/null ] || fail "standard output became $output"
    sleep 0.05  # a clock step at least between the start and the key
    printf x >&7
    exec 7>&-
    wait_until 10 exited || fail "the program did not end"
    wait "$pid"
    expect_status "closed standard output" 0 "$?"
    ;;

  # The clock ---------------------------------------------------------------------------

  clock-frozen-key-waiting)  # 0 frames / 0 seconds: an invalid operation, "Overflow"
    printf x > "$work/in"
    use_clock "$frozen_clock"
    run "$work/out" "${clock[@]}" "${dummy[@]}" "$orbitals" < "$work/in"
    expect_status "a stopped clock and a key before the start" 1 "$status"
    report Overflow
    expect_matching "$work/out" "$report"
    ;;

  clock-frozen-console)  # 200 frames / 0 seconds: "Division by zero", then the prompt
    use_clock "$frozen_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    if wait_until 15 pane_has '^Hit any key to return to system'; then
      pane_has '^Division by zero in module ORBITALS at address [0-9A-F]{4}:[0-9A-F]{4}' ||
        fail "no Division by zero report above the prompt"
      alive || fail "the program did not wait at the prompt"
      press_until_ended x
    else
      fail "no prompt on the terminal"
    fi
    expect_end 1
    ;;

  clock-frozen-console-input)  # the same with only the input a terminal: report, no prompt, no wait
    use_clock "$frozen_clock"
    pane_run "$work/out" "${clock[@]}" "${dummy[@]}" "${program[@]}"
    expect_end 1
    report 'Division by zero'
    expect_matching "$work/out" "$report"
    ;;

  clock-frozen-console-output)  # only the output a terminal: the report, no prompt, no wait
    printf x > "$work/in"
    use_clock "$frozen_clock"
    # shellcheck disable=SC2016 # expanded by that shell
    pane_run terminal sh -c 'exec "$@" < "$0"' "$work/in" "${clock[@]}" "${terminal[@]}" "${program[@]}"
    expect_end 1
    ;;

  # These two count on the program reading the time of day twice after its start-up:
  # a reading more would change the elapsed time.
  clock-eleven-seconds)  # 200 frames in exactly 11 s
    use_clock '@2026-01-01 12:00:00 i11.0'
    pane_run "$work/out" "${clock[@]}" "${dummy[@]}" "${program[@]}"
    wait_until 15 test -s "$work/out" || fail "no rate line"
    alive || fail "the program did not wait for the final key"
    keys x
    expect_end 0
    expect_bytes "$work/out" ' 18.18182 \r\n'
    ;;

  clock-across-midnight)  # the end reading earlier in the day than the start: a negative rate
    # Each reading comes 23 h 59 min 59 s after the one before, so the second falls on
    # the next day, one second earlier in the day: 200 frames in -1 s.
    use_clock '@2026-01-01 12:00:00 i86399'
    pane_run "$work/out" "${clock[@]}" "${dummy[@]}" "${program[@]}"
    wait_until 15 test -s "$work/out" || fail "no rate line"
    keys x
    expect_end 0
    expect_bytes "$work/out" '-200 \r\n'
    ;;

  # No display at all ---------------------------------------------------------------------

  no-display)  # no window can open and standard output is no terminal: the mode set fails
    run "$work/out" "${terminal[@]}" "$orbitals" < /dev/null
    expect_status "no display" 1 "$status"
    report 'Illegal function call'
    expect_matching "$work/out" "$report"
    ;;

  # The terminal --------------------------------------------------------------------------

  terminal-two-keys)  # a key stops the animation, the rate shows, a second key ends the run
    use_clock "$stepping_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    wait_until 10 picture_shown || fail "the picture was not shown"
    keys a
    wait_until 10 rate_drawn || fail "no rate at the top of the picture"
    alive || fail "the program did not wait for the final key"
    keys b
    expect_end 0
    ;;

  terminal-ctrl-c)  # Ctrl+C is a key like any other, not an interrupt
    use_clock "$stepping_clock"
    pane_run "$work/out" "${clock[@]}" "${dummy[@]}" "${program[@]}"
    wait_until 10 input_taken || fail "the terminal's input was not taken"
    keys C-c
    wait_until 10 test -s "$work/out" || fail "Ctrl+C did not stop the animation"
    alive || fail "the program did not wait for the final key"
    keys C-c
    expect_end 0
    expect_matching "$work/out" "$stopped_early"
    ;;

  terminal-key-flood)  # hundreds of keys at once: the first two count
    use_clock "$stepping_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    wait_until 10 picture_shown || fail "the picture was not shown"
    keys -l "$(printf 'flood%.0s' {1..100})"
    expect_end 0
    ;;

  terminal-sigterm-running | terminal-sigint-running | terminal-sighup-running)
    signal=${case_name#terminal-sig}
    signal=${signal%-running}
    use_clock "$stepping_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    wait_until 10 picture_shown || fail "the picture was not shown"
    kill -s "${signal^^}" "$pid"
    expect_end $((128 + $(kill -l "${signal^^}")))
    ;;

  terminal-sigterm-final-wait | terminal-sigint-final-wait | terminal-sighup-final-wait)
    signal=${case_name#terminal-sig}
    signal=${signal%-final-wait}
    use_clock "$stepping_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    wait_until 10 picture_shown || fail "the picture was not shown"
    keys a
    wait_until 10 rate_drawn || fail "no rate at the top of the picture"
    kill -s "${signal^^}" "$pid"
    expect_end $((128 + $(kill -l "${signal^^}")))
    ;;

  terminal-sigterm-error-prompt)  # a stop signal also ends the wait after an error report
    use_clock "$frozen_clock"
    pane_run terminal "${clock[@]}" "${terminal[@]}" "${program[@]}"
    wait_until 15 pane_has '^Hit any key to return to system' || fail "no prompt on the terminal"
    kill -s TERM "$pid"
    expect_end 143
    ;;

  # The window ----------------------------------------------------------------------------

  # The whole animation takes well under a second now, less than finding the window
  # does, so these cases act at the final wait, where the program waits for them.

  window-key-ends-final-wait)
    start_x_server
    use_clock "$stepping_clock"
    pane_run "$work/out" "${clock[@]}" "${x_window[@]}" "${program[@]}"
    wait_for_window
    wait_until 10 test -s "$work/out" || fail "the animation did not end"
    alive || fail "the program did not wait for the final key"
    xdotool key --window "$window" b
    expect_end 0
    expect_bytes "$work/out" ' 200 \r\n'
    find_window && fail "the window is still there"
    ;;

  window-closed-final-wait)  # closing the window ends the run normally, at once
    start_x_server
    use_clock "$stepping_clock"
    pane_run "$work/out" "${clock[@]}" "${x_window[@]}" "${program[@]}"
    wait_for_window
    wait_until 10 test -s "$work/out" || fail "the animation did not end"
    "$close_window" "$window" || fail "could not ask the window to close"
    expect_end 0
    expect_bytes "$work/out" ' 200 \r\n'
    find_window && fail "the window is still there"
    ;;

  window-connection-lost)
    # The X connection broken behind the program's back (xkill): Xlib reports it on
    # standard error and ends the process with status 1.
    start_x_server
    use_clock "$stepping_clock"
    pane_run "$work/out" "${clock[@]}" "${x_window[@]}" "${program[@]}"
    wait_for_window
    wait_until 10 test -s "$work/out" || fail "the animation did not end"
    xdotool windowkill "$window"
    expect_end 1
    expect_bytes "$work/out" ' 200 \r\n'
    ;;

  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac

[ "$failures" = 0 ] || exit 1
echo "passed"
