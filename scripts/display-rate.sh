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
# ORBITALS names the program (default build/demo/orbitals, built first). Every run's
# standard input is its pane's terminal, which types the keys; its standard output is a
# FIFO that this script reads the rate line from. The script waits for each run's line and
# its end, signalled by the run (the FIFO, tmux wait-for), never by looking again and again.
set -eu
cd "$(dirname "$0")/.."
turns="${1:-3}"
seconds="${2:-3}"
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
# read waits for that line.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r display_number <"$work/display"
display=":$display_number"

# A tmux server that stays for all runs: a session whose window does nothing.
T new-session -d -s idle -x 80 -y 24 "exec cat"

# run NAME SIZE PICTURE ARGUMENTS...: one run of orbitals in a pane of SIZE cells, its
# picture in the window, on the terminal or with the dummy driver; its rate goes into the
# table of rates as a line "NAME RATE".
# With --loop the first key comes after $seconds, otherwise once the rate is printed.
run=0
run() {
  local name=$1 size=$2 picture=$3
  shift 3
  local environment
  case $picture in
    window) environment="env -u WAYLAND_DISPLAY DISPLAY=$display SDL_VIDEODRIVER=x11" ;;
    dummy) environment="env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy" ;;
    terminal) environment="env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER" ;;
  esac
  run=$((run + 1))
  local rate_fifo="$work/rate.$run" channel="ended-$run"
  mkfifo "$rate_fifo"
  local session="$name-$run"
  T new-session -d -s "$session" -x "${size%x*}" -y "${size#*x}" \
    "$environment $(printf '%q ' "$program" "$@") >$rate_fifo; tmux -S $socket wait-for -S $channel"
  local rate
  exec 4<"$rate_fifo"
  if [ "$1" = --loop ]; then
    sleep "$seconds"  # the length of the measurement, not a wait for something to happen
    T send-keys -t "$session" x
  fi
  read -r rate <&4
  exec 4<&-
  T send-keys -t "$session" y
  T wait-for "$channel"
  echo "$name $rate" >>"$work/rates"
}

: >"$work/rates"
for ((turn = 1; turn <= turns; turn++)); do
  run loop-dummy 200x60 dummy --loop
  run loop-window 200x60 window --loop
  run loop-terminal 200x60 terminal --loop
  run fps-window 80x24 window --fps 1000
  run fps-terminal 80x24 terminal --fps 1000
done

machine="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
echo "machine: $machine, $(nproc) processors; $(basename "$program"): $program"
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
    dummy = median("loop-dummy")
    printf "  --loop, %s s then a key\n", seconds
    printf "    dummy driver       %8.0f                (%s )\n", dummy, all["loop-dummy"]
    printf "    window             %8.0f  ratio %.2f    (%s )\n", median("loop-window"), median("loop-window") / dummy, all["loop-window"]
    printf "    terminal 200x60    %8.0f  ratio %.2f    (%s )\n", median("loop-terminal"), median("loop-terminal") / dummy, all["loop-terminal"]
    printf "  --fps 1000, 200 frames\n"
    printf "    window             %8.1f                (%s )\n", median("fps-window"), all["fps-window"]
    printf "    terminal 80x24     %8.1f                (%s )\n", median("fps-terminal"), all["fps-terminal"]
  }' "$work/rates"
