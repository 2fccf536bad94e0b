#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs one command in a tmux pane, as a user would from a shell on that terminal:
#   in_pane.sh DIR OUTPUT COMMAND...
# OUTPUT is "terminal" (standard output stays the pane's terminal) or a file name. Standard input is the pane's terminal, standard error goes to DIR/stderr.
# Leaves in DIR: stty.before and stty.after (the terminal's mode around the run) and,
# last, status (COMMAND's exit status). Then it stays, so that the pane can still be
# looked at.
dir=$1
output=$2
shift 2
# The pane's closing hangs its terminal up and sends this shell, the session's leader, a
# SIGHUP: noted, so that the shell outlives the run and notes its status, and the program
# sees its terminal go without a signal.
trap : HUP
stty -g > "$dir/stty.before"
case $output in
  terminal) "$@" 2> "$dir/stderr" ;;
  *) "$@" 2> "$dir/stderr" > "$output" ;;
esac
echo $? > "$dir/status.new"
stty -g > "$dir/stty.after"
mv "$dir/status.new" "$dir/status"
exec sleep 300
