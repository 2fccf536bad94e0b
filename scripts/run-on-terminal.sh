#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs a command on a terminal of its own (a tmux pane of 120 x 50, without DISPLAY or
# SDL_VIDEODRIVER, so that orbitals shows its terminal picture), types KEYS once something
# shows on it, and waits for the command to end. Exits with the command's exit status (124
# when it has not ended within TIMEOUT seconds, default 120). With SESSION_FILE set, writes
# the pane's session id there, for a look at what the run left behind.
# Usage: scripts/run-on-terminal.sh KEYS COMMAND [ARGUMENT...]
set -u
keys="$1"; shift
timeout="${TIMEOUT:-120}"
work="$(mktemp -d)"
tmux=(tmux -S "$work/tmux")
status_file="$work/status"
trap '"${tmux[@]}" kill-server 2>/dev/null; rm -rf "$work"' EXIT

"${tmux[@]}" new-session -d -x 120 -y 50 \
  "env -u DISPLAY -u SDL_VIDEODRIVER $(printf '%q ' "$@"); echo \$? > $status_file"
[ -n "${SESSION_FILE:-}" ] && "${tmux[@]}" display-message -p -t 0 '#{pane_pid}' > "$SESSION_FILE"

deadline=$((SECONDS + timeout))
until [ -s "$status_file" ] || "${tmux[@]}" capture-pane -p -t 0 | grep -q '[^[:space:]]'; do
  [ "$SECONDS" -ge "$deadline" ] && exit 124
  sleep 0.2
done
"${tmux[@]}" send-keys -t 0 -l "$keys"
until [ -s "$status_file" ]; do
  [ "$SECONDS" -ge "$deadline" ] && exit 124
  sleep 0.2
done
# The pane's shell exits right after writing the status, and tmux with its last pane.
while "${tmux[@]}" has-session 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.2; done
exit "$(cat "$status_file")"
