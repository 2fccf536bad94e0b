#!/bin/bash
# SPDX-License-Identifier: MIT
# One end-to-end case of the real programs, run as a user runs them:
#   orbitals_e2e.sh CASES CASE NAME=PATH...
# CASES is the table of cases (cases.txt, whose head says what its columns mean); CASE names
# the rows to run; each NAME=PATH gives the path of a program the rows name (orbitals,
# orbitals-capture, ...) and of the window-closing tool (close-window), emulator.NAME=COMMAND
# the emulator that runs a program built for another processor. Exit status 0:
# passed, 1: failed, 77: skipped (a tool it needs is missing), 2: the table is wrong.
#
# Each run checks the exit status and, where the row says, the bytes on standard output and
# standard error and the files left; where a terminal is involved, that the terminal is left
# as it was. Terminal runs are in a tmux pane of their own (a tmux server on a socket of its
# own), window runs on an X server of their own, all in a temporary directory of their own,
# which is also the folder they run in: cases run in parallel.
#
# The clock has hundredth-second steps and frame 0 takes a few milliseconds, so where the
# outcome depends on the elapsed time the clock is pinned with faketime: frozen, or moving
# by a fixed step at every reading ("@<start> i<step>"). Always through the faketime
# command: it makes the shared memory that libfaketime keeps its state in and removes it
# afterwards (a library left to make its own leaves it behind when its process is killed,
# and a later process with the same pid would pick up that stale state).
# libfaketime opens files of its own at start-up, which would take a closed standard
# descriptor, so the closed-descriptor cases keep the real clock and delay the key instead.
set -u
cases=$1
case_name=$2
shift 2
declare -A program_path
for given in "$@"; do program_path[${given%%=*}]=${given#*=}; done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/orbitals-e2e.XXXXXX")
socket="orbitals-e2e-$$-0"
panes=0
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
  # A server that was killed leaves its socket behind.
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/orbitals-e2e-$$-"*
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
table_error() { echo "$cases: case $case_name: $*"; exit 2; }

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

# bytes_of 'FORMAT': the printf format between the quotes.
bytes_of() {
  [[ $1 == \'*\' ]] || table_error "bytes are written in single quotes: $1"
  printf '%s' "${1:1:${#1}-2}"
}

# ---- the clock and the picture -------------------------------------------------------

# use_clock SPEC: sets clock to the words that run a command with the time of day as the
# table's clock column says. The monotonic clock stays real: timed waits go to the kernel
# with it.
use_clock() {
  clock=()
  case $1 in
    real) return ;;
    frozen) clock=(faketime -m --exclude-monotonic -f '2026-01-01 12:00:00') ;;
    +[0-9]*) clock=(faketime -m --exclude-monotonic -f "@2026-01-01 12:00:00 i${1#+}") ;;
    *) table_error "unknown clock $1" ;;
  esac
  need faketime
  remove_stale_faketime_state
}

# The faketime command names its semaphore and shared memory in /dev/shm after its pid, and
# refuses to start ("sem_open: File exists") where they are there already. A faketime killed
# before it could remove them (a run cut off, a test runner's timeout) leaves them behind,
# and the pids go round (32768 of them, often): such leftovers block a later faketime that
# gets the same pid. Those whose pid is no running faketime are removed first.
remove_stale_faketime_state() {
  local file pid
  for file in /dev/shm/sem.faketime_sem_* /dev/shm/faketime_shm_*; do
    [ -e "$file" ] || continue
    pid=${file##*_}
    [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = faketime ] || rm -f "$file"
  done
}

# use_picture WHERE: sets picture to the words that run a command with its picture there.
use_picture() {
  case $1 in
    # A tool that shows no picture: the environment as it is.
    none) picture=() ;;
    dummy) picture=(env SDL_VIDEODRIVER=dummy) ;;
    terminal) picture=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER) ;;
    # A terminal that says it shows 24-bit colour, as most of today's do.
    truecolour) picture=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER COLORTERM=truecolor) ;;
    # A terminal in a UTF-8 locale: the picture in block symbols, not blanks alone.
    utf8) picture=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LC_ALL=C.UTF-8) ;;
    # A terminal whose description says it cannot place its cursor.
    dumb) picture=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=dumb) ;;
    # A terminal of that type, which does not say it has 24-bit colour, in a UTF-8 locale.
    TERM=*) picture=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u COLORTERM "$1" LC_ALL=C.UTF-8) ;;
    # An X display of that name, and no Wayland display.
    DISPLAY=*) picture=(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$1") ;;
    window | 'window '*)
      [ -n "$xvfb_pid" ] || start_x_server "${1#window}"
      picture=(env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11)
      ;;
    *) table_error "unknown picture $1" ;;
  esac
}

# ---- checks ------------------------------------------------------------------------

show_bytes() { od -An -c "$1" | head -n 8; }

expect_status() {  # what, expected, actual
  [ "$3" = "$2" ] || fail "$1: exit status $3, expected $2"
}

expect_bytes() {  # what, file, expected bytes as a printf format
  # shellcheck disable=SC2059 # the expected bytes are written as a format, escapes and all
  printf -- "$3" > "$work/expected"
  if ! cmp -s "$work/expected" "$2"; then
    fail "$1 differs from the expected bytes"
    echo "expected:"; show_bytes "$work/expected"
    echo "got:"; show_bytes "$2"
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

# expect_output EXPECTED: standard output as the table's expected column says.
expect_output() {
  local report
  case $1 in
    '') ;;
    \'*) expect_bytes "standard output" "$work/out" "$(bytes_of "$1")" ;;
    'report '*)  # the run-time error report on an output that is not the terminal
      printf -v report '\r\n%s in module ORBITALS at address [0-9A-F]{4}:[0-9A-F]{4}\r\n' "${1#report }"
      expect_matching "$work/out" "$report"
      ;;
    'rate below 200') expect_matching "$work/out" $' 1?[0-9]?[0-9] \r\n' ;;
    'rate from '*)  # a rate line whose number lies in the range: rate from LOW to HIGH
      local range=${1#rate from }
      expect_matching "$work/out" $' [0-9]+(\.[0-9]+)? \r\n'
      awk -v low="${range% to *}" -v high="${range#* to }" '{ exit !($1 >= low && $1 <= high) }' "$work/out" ||
        fail "the rate $(tr -d '\r\n' < "$work/out") is not from $range"
      ;;
    # rate paced N: at most N (and a rounding); at least 0.8 N where the noted rate is 2 N or
    # more (the build keeps the pace with room to spare), else half the noted rate.
    'rate paced '*)
      [ -s "$work/noted-rate" ] || table_error "rate paced needs rate_noted in a row before"
      expect_matching "$work/out" $' [0-9]+(\.[0-9]+)? \r\n'
      awk -v pace="${1#rate paced }" -v unpaced="$(cat "$work/noted-rate")" \
        '{ low = unpaced >= 2 * pace ? 0.8 * pace : 0.5 * unpaced; exit !($1 >= low && $1 <= pace + 0.5) }' "$work/out" ||
        fail "the rate $(tr -d '\r\n' < "$work/out") is not paced at ${1#rate paced } (unpaced: $(cat "$work/noted-rate"))"
      ;;
    *) table_error "unknown expected output $1" ;;
  esac
}

# ---- runs with redirected input and output, to their end ---------------------------

# with_input COMMAND...: runs COMMAND with the row's standard input; its status.
with_input() {
  local status
  # shellcheck disable=SC2059 # the bytes are written as a format, escapes and all
  case $input in
    /dev/null | /dev/zero) "$@" < "$input" ;;
    closed) "$@" 0<&- ;;
    # The same open file afterwards, so that cat takes what the program left unread.
    'file '*) { "$@"; status=$?; cat > "$work/unread"; return "$status"; } < "$work/in" ;;
    'pipe '*) printf -- "$(bytes_of "${input#pipe }")" | "$@"; return "${PIPESTATUS[1]}" ;;
    *) table_error "input $input needs a pane or steps that type" ;;
  esac
}

# with_output COMMAND...: runs COMMAND with the row's standard output; its status.
with_output() {
  case $output in
    file) "$@" > "$work/out" ;;
    /dev/full) "$@" > /dev/full ;;
    closed) "$@" 1>&- ;;
    # A pipe whose only reader is gone before the program starts: a FIFO opened for reading
    # and writing, then for writing alone, then closed for reading.
    'closed pipe')
      local status
      mkfifo "$work/fifo"
      # shellcheck disable=SC2094 # opening both ends of the FIFO is the point
      exec 5<> "$work/fifo" 6> "$work/fifo" 5<&-
      "$@" >&6
      status=$?
      exec 6>&-
      return "$status"
      ;;
    # The everyday form, where the reader may go before or after the write.
    'head -c0') "$@" | head -c0; return "${PIPESTATUS[0]}" ;;
    *) table_error "unknown output $output" ;;
  esac
}

# Without a controlling terminal of its own (setsid), as where a test runner has none: the
# program must not find the terminal that the tests were started from.
run_to_end() {
  with_input with_output setsid -w timeout -k 2 50 "${surroundings[@]}" "${clock[@]}" "${picture[@]}" "${program[@]}" \
    2> "$work/stderr"
  status=$?
  [ "$status" = 124 ] && fail "the run did not end"
  expect_status "the run" "$want_status" "$status"
  [ "$want_status" = 2 ] && expect_usage_message
}

# A wrong command line (status 2) is named on standard error, after the program's name, and
# the message ends with where to look.
expect_usage_message() {
  head -n 1 "$work/stderr" | grep -q "^$program_name: " || fail "the message does not begin with '$program_name: '"
  [ "$(tail -n 1 "$work/stderr")" = "Try '$program_name --help'." ] || fail "the message does not end with the --help hint"
}

# ---- runs whose input is a FIFO the steps write to -------------------------------------

# The program's thread (the process's first) waits for its input: in a read of standard
# input or in poll (Linux x86-64: read is system call 0, its first argument the descriptor;
# poll and ppoll are system calls 7 and 271).
reading_input() { grep -qsE '^(0 0x0|7|271) ' /proc/"$pid"/syscall; }
exited() { ! kill -0 "$pid" 2>/dev/null; }

start_with_fifo() {
  mkfifo "$work/keys"
  (
    exec < "$work/keys" 2> "$work/stderr"
    case $output in
      file) exec > "$work/out" ;;
      /dev/full) exec > /dev/full ;;
      closed) exec 1>&- ;;
      *) table_error "output $output with fifo input" ;;
    esac
    exec setsid "${clock[@]}" "${picture[@]}" "${program[@]}"
  ) &
  child=$!
  # Under faketime, which forks, the program notes its own pid.
  if [ ${#clock[@]} -eq 0 ]; then echo "$child" > "$work/pid"; fi
  exec 7> "$work/keys"
  wait_until 10 test -s "$work/pid" || { fail "the program did not start: $(cat "$work/stderr" 2> /dev/null)"; exit 1; }
  pid=$(cat "$work/pid")
}

end_with_fifo() {
  exec 7>&-
  wait_until "$end_seconds" exited || fail "the program did not end"
  wait "$child"
  expect_status "the run" "$want_status" "$?"
}

# ---- runs in a tmux pane -------------------------------------------------------------

T() { tmux -L "$socket" -f /dev/null "$@"; }

# start_in_pane COMMAND...: COMMAND in a new pane, its standard input the pane's terminal
# unless the row gives a file; waits until it has started.
start_in_pane() {
  need tmux
  local size=100x40 pane_output end
  for end in "$input" "$output"; do
    case $end in 'terminal '*) size=${end#terminal } ;; esac
  done
  case $output in
    terminal*) pane_output=terminal ;;
    file) pane_output="$work/out" ;;
    *) table_error "output $output in a pane" ;;
  esac
  # shellcheck disable=SC2016 # expanded by that shell
  case $input in
    terminal*) ;;
    'file '*) set -- sh -c 'exec "$@" < "$0"' "$work/in" "$@" ;;
    # Opened for reading and writing here: neither side's open waits for the other.
    'fifo in pane')
      mkfifo "$work/keys"
      exec 7<> "$work/keys"
      set -- sh -c 'exec "$@" < "$0"' "$work/keys" "$@"
      ;;
    *) table_error "input $input in a pane" ;;
  esac
  # The previous row's server may still be exiting after kill-server: a socket of the row's own.
  T kill-server 2>/dev/null
  panes=$((panes + 1))
  socket="orbitals-e2e-$$-$panes"
  T new-session -d -c "$work/files" -x "${size%x*}" -y "${size#*x}" "$here/in_pane.sh" "$work" "$pane_output" "$@" ||
    { fail "tmux did not start"; exit 1; }
  wait_until 10 test -s "$work/pid" || { fail "the program did not start: $(cat "$work/stderr" 2> /dev/null)"; exit 1; }
  pid=$(cat "$work/pid")
}
pane_flag() { T display -p "#{$1}"; }
picture_shown() { [ "$(pane_flag alternate_on)" = 1 ]; }
# The program has taken the terminal's input (Ctrl+C typed before that is an interrupt).
input_taken() { stty -F "$(pane_flag pane_tty)" -a | grep -qw -- -icanon; }
# The rate is drawn into the picture's black border, in the pane's top rows.
rate_drawn() { T capture-pane -p -S 0 -E 3 | grep -q '[^ ]'; }
pane_has() { T capture-pane -p | grep -qE "$1"; }
ended() { test -s "$work/status"; }
alive() { kill -0 "$pid" 2>/dev/null && ! ended; }
keys() { T send-keys "$@"; }
# The prompt after an error report pauses and then empties the keyboard buffer before
# it waits: like a user, press the key again until the program has ended.
press_once() { ended || { keys "$1"; sleep 0.1; ended; }; }

# Waits for the end of the run and checks its status and that the terminal is as it
# was: same mode, normal screen, cursor shown, no process of the run left.
end_in_pane() {
  if ! wait_until "$end_seconds" ended; then
    fail "the program did not end"
    return
  fi
  expect_status "the run" "$want_status" "$(cat "$work/status")"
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

start_x_server() {  # [WxH], 640x480 when not given
  need Xvfb xdotool
  local size=${1# }
  # -displayfd: the server takes a free display number itself, so parallel cases never meet.
  # -noreset: by default the server resets whenever its last client leaves, and a reset drops
  # every connection still in its setup. The window steps' xdotool, which connects and leaves
  # every few dozen milliseconds, would now and then make the program's own connection one of
  # those, when the program is slow to send its setup (a sanitizer build on a busy machine):
  # the program then finds no X server and shows its picture on the terminal instead.
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size:-640x480}x24" 3> "$work/display" > "$work/xvfb.log" 2>&1 &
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

# ---- the steps a row can take ----------------------------------------------------------

step_picture_shown() { wait_until 10 picture_shown || fail "the picture was not shown"; }
step_rate_drawn() { wait_until 10 rate_drawn || fail "no rate at the top of the picture"; }
step_prompt_shown() { wait_until 15 pane_has 'Hit any key to return to system' || fail "no prompt on the terminal"; }
step_shows() { pane_has "$1" || fail "the terminal does not show /$1/"; }  # REGEX
step_hidden() { ! pane_has "$1" || fail "the terminal shows /$1/"; }  # REGEX
# Only characters of the C locale's character set, ASCII: nothing a terminal in that locale
# would show as garbage.
step_plain_characters() { ! T capture-pane -p | LC_ALL=C grep -q '[^[:print:][:space:]]' || fail "characters beyond ASCII"; }
step_appears() { wait_until 10 pane_has "$1" || fail "the terminal never showed /$1/"; }  # REGEX
step_input_taken() { wait_until 10 input_taken || fail "the terminal's input was not taken"; }
step_output_written() { wait_until 15 test -s "$work/out" || fail "nothing was written to standard output"; }
step_waiting() { alive || fail "the program did not wait for a key"; }
step_key() {  # KEY, a tmux key name in a pane; the bytes into a fifo
  if [[ $input == fifo* ]]; then printf '%s' "$1" >&7; else keys "$1"; fi
}
step_type_line() { keys -l "$1"; keys Enter; }  # TEXT: typed in the pane, then Enter
# The pane's terminal holds no line for the shell to read next (read without waiting, and
# without making it the reader's own terminal).
step_nothing_for_the_shell() {
  local line
  line=$(dd if="$(pane_flag pane_tty)" iflag=noctty,nonblock bs=4096 count=1 status=none 2> /dev/null)
  [ -z "$line" ] || fail "the shell would read the line '$line'"
}
step_type() {  # COUNT TEXT: the text typed COUNT times, all at once
  local count=${1%% *} text=${1#* }
  keys -l "$(for ((i = 0; i < count; i++)); do printf '%s' "$text"; done)"
}
step_press_until_ended() { wait_until 10 press_once "$1"; }  # KEY
step_signal() { kill -s "$1" "$pid"; }  # NAME
# To the program's process group, as a shell's fg does after the terminal's own Ctrl+Z.
step_group_signal() { kill -s "$1" -- "-$(ps -o pgid= -p "$pid" | tr -d ' ')"; }  # NAME
step_pause() { sleep "$1"; }  # SECONDS
step_reading_input() { wait_until 10 reading_input || fail "the program never read its input"; }
step_stdout_nowhere() {
  local output
  output=$(readlink /proc/"$pid"/fd/1)
  [ -z "$output" ] || [ "$output" = /dev/null ] || fail "standard output became $output"
}
step_unread() { expect_bytes "the input left unread" "$work/unread" "$(bytes_of "$1")"; }  # BYTES
# The picture is drawn in 24-bit colour.
step_truecolour() { wait_until 10 truecolour || fail "no 24-bit colour in the picture"; }
truecolour() { T capture-pane -p -e | grep -q $'\e\\[[0-9;]*48;2;'; }
# Cells in colours of the terminal's palette: the picture, also where it is drawn on the
# normal screen (a terminal without an alternate screen).
step_picture_drawn() { wait_until 10 palette_colours_at_least 2 || fail "no picture on the terminal"; }
step_picture_gone() { ! palette_colours_at_least 1 || fail "the picture is still on the terminal"; }
# At least COUNT of the palette's first 8 colours in the picture, foreground or background.
step_colours() { wait_until 10 palette_colours_at_least "$1" || fail "fewer than $1 of the 8 colours: $(palette_colours)"; }
palette_colours() {
  T capture-pane -p -e | grep -oE $'\e\\[[0-9;]*m' | tr -d '\033[m' | awk -F';' '{
    for (i = 1; i <= NF; i++) {
      if ($i == 38 || $i == 48) { i += $(i + 1) == 5 ? 2 : 4; continue }  # 256 or 24-bit colours
      if ($i ~ /^[34][0-7]$/) shown[substr($i, 2)] = 1
    }
  } END { for (colour in shown) printf "%s", colour }'
}
palette_colours_at_least() { local shown; shown=$(palette_colours); ((${#shown} >= $1)); }
# The program has stopped (SIGTSTP) and given the terminal back: its mode, normal screen
# and cursor as before the run.
step_stopped() {
  wait_until 10 stopped || fail "the program did not stop"
  [ "$(stty -F "$(pane_flag pane_tty)" -g)" = "$(cat "$work/stty.before")" ] || fail "the terminal's mode was not given back"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "the alternate screen is still on while stopped"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "the cursor is still hidden while stopped"
}
stopped() { [[ $(ps -o stat= -p "$pid") == T* ]]; }
step_resize() { T resize-window -x "${1%x*}" -y "${1#*x}"; }  # WxH
# The picture's left edge is in the pane's column COLUMN (from 0): on its middle row, the
# first symbol is there or up to three columns on, where its black border ends.
step_picture_at() { wait_until 10 picture_at "$1" || fail "the picture does not start in column $1"; }
picture_at() {
  local row
  row=$(T capture-pane -p -S "$(($(pane_flag pane_height) / 2))" -E "$(($(pane_flag pane_height) / 2))")
  row=${row%%[![:space:]]*}
  ((${#row} >= $1 && ${#row} <= $1 + 3))
}
step_stderr() { grep -qE "$1" "$work/stderr" || fail "standard error does not hold /$1/: $(cat "$work/stderr")"; }  # REGEX
# The window shows text near white in its top rows, above the picture: the error report.
# The window shows text: its picture is slower to come under a sanitizer, so wait for it.
step_window_text() { wait_until 15 window_text || fail "no text in the window's top rows"; }
window_text() {
  local shot="$work/window.png" height
  import -window "$window" "$shot" 2> /dev/null || return 1
  height=$(identify -format %h "$shot")
  # Text rows 2 and 3 of 25, over the black border: only text is bright there.
  convert "$shot" -crop "x$((height * 8 / 100))+0+$((height * 4 / 100))" -colorspace gray -threshold 90% \
    -format '%[fx:mean]' info: > "$work/bright"
  awk '{ exit !($1 > 0.01) }' "$work/bright"
}
# A sanitizer build beside a full test run can take many seconds to open its window. Where
# none opened, the picture may have gone to the terminal instead: said, for the failure's cause.
step_window_shown() {
  wait_until 30 window_settled && return
  if [ "$(pane_flag alternate_on)" = 1 ]; then
    fail "no window named Orbitals: the picture is on the terminal, the window did not open"
  else
    fail "no window named Orbitals"
  fi
  exit 1
}
step_window_key() { xdotool key --window "$window" "$1"; }  # KEY
step_close_window() { "${program_path[close-window]}" "$window" || fail "could not ask the window to close"; }
step_kill_window() { xdotool windowkill "$window"; }
step_destroy_window() { "${program_path[close-window]}" --destroy "$window" || fail "could not destroy the window"; }
# The X server ends, as when the desktop's session does.
step_stop_x_server() { kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=""; }
# The pane closes, its terminal hung up: the program sees it go without a signal.
step_hang_up() { T kill-pane -t "$(pane_flag pane_id)"; }
# The run ends with its terminal gone: its status, and no process of it left.
step_ended_without_terminal() {
  wait_until 10 ended || { fail "the program did not end"; has_ended=yes; return; }
  expect_status "the run" "$want_status" "$(cat "$work/status")"
  ! kill -0 "$pid" 2> /dev/null || fail "the program is still running"
  has_ended=yes
}
# The window, as X places it, lies inside the screen and is 4:3 to the pixel.
step_window_inside() {
  local X Y WIDTH HEIGHT SCREEN screen_width screen_height
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r screen_width screen_height < <(xdotool getdisplaygeometry)
  ((X >= 0 && Y >= 0 && X + WIDTH <= screen_width && Y + HEIGHT <= screen_height)) ||
    fail "the window ${WIDTH}x$HEIGHT+$X+$Y is not inside the ${screen_width}x$screen_height screen"
  ((WIDTH * 3 - HEIGHT * 4 <= 3 && HEIGHT * 4 - WIDTH * 3 <= 3)) || fail "the window ${WIDTH}x$HEIGHT is not 4:3"
}
step_window_gone() { ! find_window || fail "the window is still there"; }
# Standard output and standard error, after the end: a line matching, none, a count of lines.
step_stdout() { grep -qE -- "$1" "$work/out" || fail "standard output does not hold /$1/"; }  # REGEX
step_stdout_empty() { [ ! -s "$work/out" ] || fail "standard output is not empty"; }
# Standard error is one line, which matches REGEX: nothing else, a library's included.
step_stderr_only() {  # REGEX
  [ "$(wc -l < "$work/stderr")" = 1 ] && grep -qE -- "$1" "$work/stderr" ||
    fail "standard error is not just /$1/: $(cat "$work/stderr")"
}
step_stderr_empty() { [ ! -s "$work/stderr" ] || fail "standard error is not empty: $(cat "$work/stderr")"; }
step_stdout_lines() {  # N REGEX: exactly N lines of standard output match
  local count
  count=$(grep -cE -- "${1#* }" "$work/out")
  [ "$count" = "${1%% *}" ] || fail "standard output has $count lines matching /${1#* }/, not ${1%% *}"
}
# The run's folder: a file as it is at the end, a file that must not be there, all it holds.
step_file() {  # NAME BYTES
  [ -f "$work/files/${1%% *}" ] || { fail "there is no file ${1%% *}"; return; }
  expect_bytes "the file ${1%% *}" "$work/files/${1%% *}" "$(bytes_of "${1#* }")"
}
step_no_file() { [ ! -e "$work/files/$1" ] || fail "the file $1 was written"; }  # NAME
step_file_begins() {  # NAME BYTES: the file's first bytes
  local name=${1%% *} expected
  [ -f "$work/files/$name" ] || { fail "there is no file $name"; return; }
  # shellcheck disable=SC2059 # the bytes are written as a format, escapes and all
  printf -- "$(bytes_of "${1#* }")" > "$work/expected.start"
  head -c "$(wc -c < "$work/expected.start")" "$work/files/$name" > "$work/actual.start"
  cmp -s "$work/expected.start" "$work/actual.start" || fail "the file $name does not begin as expected"
}
step_link() {  # NAME TARGET: NAME is still a symbolic link to TARGET
  local name=${1%% *}
  [ -L "$work/files/$name" ] || { fail "$name is no longer a symbolic link"; return; }
  [ "$(readlink "$work/files/$name")" = "${1#* }" ] || fail "$name points to $(readlink "$work/files/$name")"
}
step_only_files() {  # NAME...: the folder holds these and nothing else
  local held
  held=$(cd "$work/files" && ls -A | tr '\n' ' ')
  [ "${held% }" = "$1" ] || fail "the folder holds '${held% }', not '$1'"
}
# A file whose name matches GLOB appears in the folder while the program runs.
step_file_appears() { wait_until 10 compgen -G "$work/files/$1" > /dev/null || fail "no file $1 appeared"; }  # GLOB
# The program's own thread (the process's first) has run for SECONDS of processor time
# more than when the step began: its key polls make no system call that could be counted.
# The rate standard output holds, noted for a later row of the case: what this build reaches.
step_rate_noted() { awk '{ print $1 }' "$work/out" > "$work/noted-rate"; }
# What this build's program costs: its thread's time so far, noted for a later row of the
# case (at the final wait after all 200 frames: the start-up, the frames and the rate).
step_program_time_noted() {
  program_ticks > "$work/noted-ticks" || fail "the program's time cannot be read"
}
# The program's thread has run FACTOR times the noted time more than when the step began, and
# a clock tick more: more than FACTOR x 200 frames, the start-up and the rate set aside.
step_program_ran_noted() {  # FACTOR
  local start
  [ -s "$work/noted-ticks" ] || table_error "program_ran_noted needs program_time_noted in a row before"
  start=$(program_ticks) || { fail "the program's time cannot be read"; return; }
  wait_until 120 ran_since "$start" $(($1 * $(cat "$work/noted-ticks") + 1)) ||
    fail "the program did not run for $1 times the noted time"
}
# utime and stime, the 14th and 15th fields of its stat, in clock ticks.
program_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/task/$pid/stat" 2> /dev/null; }
ran_since() { local now; now=$(program_ticks) && ((now - $1 >= $2)); }  # START TICKS

# ---- the steps that set the run up: given_NAME, done before the start -------------------

# A key typed on the pane's terminal before the program starts, still waiting when it does.
given_typed_ahead() { typed_ahead=$1; }  # KEY, a tmux key name
# The program's wrapper waits for the go; the key's echo shows that the terminal holds it.
type_ahead() {
  keys "$typed_ahead"
  wait_until 10 pane_has '[^[:space:]]' || fail "the key typed ahead did not reach the terminal"
  echo > "$work/go"
}

given_file() {  # NAME BYTES: a file in the run's folder
  # shellcheck disable=SC2059 # the bytes are written as a format, escapes and all
  printf -- "$(bytes_of "${1#* }")" > "$work/files/${1%% *}"
}
given_link() { ln -s "${1#* }" "$work/files/${1%% *}"; }  # NAME TARGET: a symbolic link in the run's folder
# Writes beyond KIB kibibytes fail with EFBIG: RLIMIT_FSIZE, SIGXFSZ ignored.
given_file_size_limit() {  # KIB
  # shellcheck disable=SC2016 # expanded by that shell
  surroundings+=(bash -c 'ulimit -f "$0" && trap "" XFSZ && exec "$@"' "$1")
}
# The run's folder is a file system of KIB kibibytes (tmpfs) in a mount namespace of the
# run's own, which needs root; what it holds at the end is copied back for the checks.
given_small_filesystem() {  # KIB
  [ "$(id -u)" = 0 ] || skip "a file system of its own needs root"
  need unshare
  mkdir "$work/small"
  unshare --mount mount -t tmpfs -o "size=$1k" orbitals-e2e "$work/small" 2> /dev/null || skip "no tmpfs in a mount namespace"
  # shellcheck disable=SC2016 # expanded by that shell
  surroundings+=(unshare --mount sh -c '
    size=$1 work=$2; shift 2
    mount -t tmpfs -o "size=${size}k" orbitals-e2e "$work/small" && cp -a "$work/files/." "$work/small/" || exit 125
    cd "$work/small" || exit 125
    "$@"
    status=$?
    find "$work/files" -mindepth 1 -delete && cp -a "$work/small/." "$work/files/"
    exit "$status"' sh "$1" "$work")
}

step_ended() {
  case $launch in
    pane) end_in_pane ;;
    fifo) end_with_fifo ;;
    to-end) table_error "a run with redirected input and output has ended before its steps" ;;
  esac
  has_ended=yes
}

# run_steps KIND STEPS: of the comma-separated steps (a comma in an argument is written \,),
# those of the kind in order: given (the steps given_NAME, which set the run up) or step.
run_steps() {
  local kind=$1 step name argument
  local -a list
  IFS=, read -r -a list <<< "${2//\\,/$'\x1f'}"
  for step in "${list[@]}"; do
    read -r name argument <<< "${step//$'\x1f'/,}"
    [ -n "$name" ] || continue
    if [[ $name == given_* ]]; then
      [ "$kind" = given ] || continue
      declare -F "$name" > /dev/null || table_error "unknown step $name"
      "$name" "$argument"
    elif [ "$kind" = step ]; then
      declare -F "step_$name" > /dev/null || table_error "unknown step $name"
      "step_$name" "$argument"
    fi
  done
}

# ---- one row ---------------------------------------------------------------------------

trim() { local value=$1; value=${value#"${value%%[![:space:]]*}"}; printf '%s' "${value%"${value##*[![:space:]]}"}"; }

run_row() {
  local -a field
  IFS='|' read -r -a field <<< "$1"
  [ ${#field[@]} -ge 8 ] || table_error "a row of ${#field[@]} columns where 9 are due: $1"
  local clock_spec picture_spec command steps want_status expected
  clock_spec=$(trim "${field[1]}")
  picture_spec=$(trim "${field[2]}")
  command=$(trim "${field[3]}")
  input=$(trim "${field[4]}")
  output=$(trim "${field[5]}")
  steps=$(trim "${field[6]}")
  want_status=$(trim "${field[7]}")
  expected=$(trim "${field[8]:-}")
  echo "run: $clock_spec clock, $picture_spec, $command < $input > $output${steps:+; $steps}; status $want_status"

  rm -rf "$work"/{in,out,unread,stderr,pid,status,fifo,keys,files,small,go}
  mkdir "$work/files"
  cd "$work/files" || exit 1
  use_clock "$clock_spec"
  use_picture "$picture_spec"
  local -a arguments
  read -r -a arguments <<< "$command"
  program_name=${arguments[0]}
  local path=${program_path[$program_name]:-}
  [ -n "$path" ] || table_error "no path given for the program $program_name"
  [ -e "$path" ] || skip "$program_name is not built ($path)"
  # A program built for another processor runs under its emulator (emulator.NAME=QEMU), a
  # qemu user-mode one. faketime's clock reaches that program through qemu's own readings of
  # the clock (qemu gives the program no vDSO); the program itself must not try to load the
  # library that LD_PRELOAD names for qemu.
  # The seconds a run's end is waited for: under an emulator, which runs the animation some
  # twenty times as slowly, more.
  local -a start=("$path")
  local emulator=${program_path[emulator.$program_name]:-}
  end_seconds=10
  if [ -n "$emulator" ]; then
    need "$emulator"
    start=(env QEMU_UNSET_ENV=LD_PRELOAD "$emulator" "$path")
    end_seconds=60
  fi
  # shellcheck disable=SC2059 # the bytes are written as a format, escapes and all
  case $input in 'file '*) printf -- "$(bytes_of "${input#file }")" > "$work/in" ;; esac
  surroundings=()
  typed_ahead=""
  run_steps given "$steps"

  has_ended=no
  if [[ $input == terminal* || $output == terminal* || $input == fifo* ]] && [ ${#surroundings[@]} -gt 0 ]; then
    table_error "only a run with redirected input and output can have a file size limit or a file system of its own"
  fi
  if [[ $input == terminal* || $output == terminal* || $input == 'fifo in pane' ]]; then
    launch=pane
    # The program in a pane notes its pid first (it may run under faketime, which forks),
    # and waits for the go when a key is to be typed ahead.
    [ -z "$typed_ahead" ] || mkfifo "$work/go"
    # shellcheck disable=SC2016 # expanded by that shell
    program=(sh -c 'echo $$ > "$0/pid"; if [ -p "$0/go" ]; then read -r _ < "$0/go"; fi; exec "$@"'
      "$work" "${start[@]}" "${arguments[@]:1}")
    start_in_pane "${clock[@]}" "${picture[@]}" "${program[@]}"
    [ -z "$typed_ahead" ] || type_ahead
  elif [ "$input" = fifo ]; then
    launch=fifo
    program=("${start[@]}" "${arguments[@]:1}")
    # shellcheck disable=SC2016 # expanded by that shell
    [ ${#clock[@]} -eq 0 ] || program=(sh -c 'echo $$ > "$0/pid"; exec "$@"' "$work" "${program[@]}")
    start_with_fifo
  else
    launch=to-end
    program=("${start[@]}" "${arguments[@]:1}")
    run_to_end
    has_ended=yes
  fi
  run_steps step "$steps"
  [ "$has_ended" = yes ] || step_ended
  expect_output "$expected"
}

rows=()
while IFS= read -r line; do
  [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
  # The name matched without a subshell: the table has a few hundred rows.
  [[ $line =~ ^[[:space:]]*([^|[:space:]]+)[[:space:]]*\| ]] && [ "${BASH_REMATCH[1]}" = "$case_name" ] && rows+=("$line")
done < "$cases"
[ ${#rows[@]} -gt 0 ] || table_error "no such case"
for row in "${rows[@]}"; do run_row "$row"; done

[ "$failures" = 0 ] || exit 1
echo "passed"
