#!/bin/bash
# SPDX-License-Identifier: MIT
# What showing the picture costs the frame rate: the rate that orbitals itself prints, with
# its picture in a window (on an X server of this script's own, Xvfb), on a terminal (a tmux
# pane) and nowhere (SDL's dummy driver), the runs taking turns, medians of the turns:
#
#   scripts/display-rate.sh [TURNS] [SECONDS]     (default 3 turns of 3 seconds)
#
#   --loop for SECONDS, then a key:  dummy driver, window, terminal of 200 x 60 cells,
#                                    and each one's ratio to the dummy driver
#   --fps 1000, 200 frames:          window, terminal of 80 x 24 cells
#
# How well --fps N keeps its pace, in the window and on an 80 x 24 terminal, all runs at
# once (they mostly wait), each with --loop for at least 10 s and 200 frames (200 s for 1):
#
#   scripts/display-rate.sh --paces [N...]        (default 1 2 5 10 25 50 100 250 500 1000)
#
# ORBITALS names the program (default build/demo/orbitals, built first). Every run's
# standard input is its pane's terminal, which types the keys; its standard output is a
# FIFO that this script reads the rate line from. The script waits for each run's line and
# its end, signalled by the run (the FIFO, tmux wait-for), never by looking again and again.
set -eu
cd "$(dirname "$0")/.."
paces=""
if [ "${1:-}" = --paces ]; then
  shift
  paces="${*:-1 2 5 10 25 50 100 250 500 1000}"
else
  turns="${1:-3}"
  seconds="${2:-3}"
fi
if [ -z "${ORBITALS:-}" ]; then
  cmake --preset demo >/dev/null
  cmake --build --preset demo -j 8 >/dev/null
  ORBITALS=build/demo/orbitals
fi
program="$(realpath "$ORBITALS")"
for tool in tmux Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d)"
socket="$work/tmux"
xvfb_pid=""
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
T() { tmux -S "$socket" -f /dev/null "$@"; }

# -displayfd: the server picks a free display and writes its number when it is ready; the
# read waits for that line. -noreset: a server that resets when its last client leaves (its
# default) would drop the next run's connection if it came during the reset.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display_number <"$work/display"
display=":$display_number"

# A tmux server that stays for all runs: a session whose window does nothing.
T new-session -d -s idle -x 80 -y 24 "exec cat"

# start NAME SIZE PICTURE ARGUMENTS...: one run of orbitals in a pane of SIZE cells, its
# picture in the window, on the terminal or with the dummy driver; the run's number in $run.
# finish RUN NAME: its rate (after the first key, which a --loop run needs first) into the
# table of rates as a line "NAME RATE", then the key that ends it, and its end.
run=0
start() {
  local name=$1 size=$2 picture=$3
  shift 3
  local environment
  case $picture in
    window) environment="env -u WAYLAND_DISPLAY DISPLAY=$display SDL_VIDEODRIVER=x11" ;;
    dummy) environment="env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy" ;;
    terminal) environment="env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER" ;;
  esac
  run=$((run + 1))
  mkfifo "$work/rate.$run"
  # Opened for reading and writing: the open waits for no writer, and the run's shell,
  # which opens it for writing, waits for no reader.
  local fd
  exec {fd}<>"$work/rate.$run"
  rate_fd[run]=$fd
  T new-session -d -s "run-$run" -x "${size%x*}" -y "${size#*x}" \
    "$environment $(printf '%q ' "$program" "$@") >$work/rate.$run; tmux -S $socket wait-for -S ended-$run"
}
finish() {
  local rate fd=${rate_fd[$1]}
  read -r rate <&"$fd"
  exec {fd}<&-
  T send-keys -t "run-$1" y
  T wait-for "ended-$1"
  echo "$2 $rate" >>"$work/rates"
}
declare -a rate_fd

# One run after the other, each measured alone.
measure() {
  local name=$1
  shift
  start "$name" "$@"
  if [ "$3" = --loop ]; then
    sleep "$seconds"  # the length of the measurement, not a wait for something to happen
    T send-keys -t "run-$run" x
  fi
  finish "$run" "$name"
}

: >"$work/rates"
machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "machine: $machine, $(nproc) processors; $(basename "$program"): $program"

if [ -n "$paces" ]; then
  # Every run at once; each one's key when its time has come, the shortest first.
  declare -A due
  for n in $paces; do
    length=$(((200 + n - 1) / n))
    [ "$length" -ge 10 ] || length=10
    start "window-$n" 80x24 window --fps "$n" --loop
    due[$run]="$length window $n"
    start "terminal-$n" 80x24 terminal --fps "$n" --loop
    due[$run]="$length terminal $n"
  done
  began=$SECONDS
  for entry in $(for r in "${!due[@]}"; do echo "${due[$r]%% *}:$r"; done | sort -n); do
    r=${entry#*:}
    left=$((${entry%%:*} - (SECONDS - began)))
    [ "$left" -le 0 ] || sleep "$left"  # the length of the measurement
    T send-keys -t "run-$r" x
  done
  for r in "${!due[@]}"; do
    read -r _ where n <<<"${due[$r]}"
    finish "$r" "$where $n"
  done
  echo "--fps N --loop, frames a second as orbitals prints them (each run 200 frames and 10 s at least):"
  echo "      N     window      off   terminal    off"
  awk '
    { rate[$1, $2] = $3; n[$2] = 1 }
    END {
      for (pace in n) order[++count] = pace + 0
      for (i = 1; i <= count; ++i)
        for (j = i + 1; j <= count; ++j)
          if (order[j] < order[i]) { swap = order[i]; order[i] = order[j]; order[j] = swap }
      worst = 0
      for (i = 1; i <= count; ++i) {
        pace = order[i]
        w = rate["window", pace]; t = rate["terminal", pace]
        dw = 100 * (w - pace) / pace; dt = 100 * (t - pace) / pace
        printf "  %5d  %9.3f  %+5.2f%%  %9.3f  %+5.2f%%\n", pace, w, dw, t, dt
        if (dw < 0) dw = -dw; if (dt < 0) dt = -dt
        if (dw > worst) worst = dw; if (dt > worst) worst = dt
      }
      printf "  furthest from N: %.2f %%\n", worst
    }' "$work/rates"
  exit 0
fi

for ((turn = 1; turn <= turns; turn++)); do
  measure loop-dummy 200x60 dummy --loop
  measure loop-window 200x60 window --loop
  measure loop-terminal 200x60 terminal --loop
  measure fps-window 80x24 window --fps 1000
  measure fps-terminal 80x24 terminal --fps 1000
done

echo "frames a second as orbitals prints them, medians of $turns turns:"
awk -v seconds="$seconds" '
  function median(name,    n, i, j, swap, v) {
    n = count[name]
    for (i = 1; i <= n; ++i) v[i] = rates[name, i]
    for (i = 1; i <= n; ++i)
      for (j = i + 1; j <= n; ++j)
        if (v[j] < v[i]) { swap = v[i]; v[i] = v[j]; v[j] = swap }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { ++count[$1]; rates[$1, count[$1]] = $2; all[$1] = all[$1] " " $2 }
  END {
    # Each turn'"'"'s ratio to the dummy driver run just before it, and their median too.
    for (i = 1; i <= count["loop-dummy"]; ++i) {
      rates["window-ratio", i] = rates["loop-window", i] / rates["loop-dummy", i]
      rates["terminal-ratio", i] = rates["loop-terminal", i] / rates["loop-dummy", i]
    }
    count["window-ratio"] = count["terminal-ratio"] = count["loop-dummy"]
    dummy = median("loop-dummy")
    printf "  --loop, %s s then a key                ratio of the medians, median of the turns'"'"' ratios\n", seconds
    printf "    dummy driver       %8.0f                         (%s )\n", dummy, all["loop-dummy"]
    printf "    window             %8.0f  %.2f  %.2f            (%s )\n", median("loop-window"), median("loop-window") / dummy, median("window-ratio"), all["loop-window"]
    printf "    terminal 200x60    %8.0f  %.2f  %.2f            (%s )\n", median("loop-terminal"), median("loop-terminal") / dummy, median("terminal-ratio"), all["loop-terminal"]
    printf "  --fps 1000, 200 frames\n"
    printf "    window             %8.1f                (%s )\n", median("fps-window"), all["fps-window"]
    printf "    terminal 80x24     %8.1f                (%s )\n", median("fps-terminal"), all["fps-terminal"]
  }' "$work/rates"
