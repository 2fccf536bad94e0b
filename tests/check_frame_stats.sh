#!/bin/sh
# SPDX-License-Identifier: MIT
# Another build's orbitals-capture --stats, run through a command (an emulator), prints the
# same 200 frame lines (frame, samples traced, uniform blocks, hash) and summary as this
# build's; only the time differs. Skips (77) when that build or the command is missing.
#   check_frame_stats.sh REFERENCE_CAPTURE COMMAND OTHER_CAPTURE
set -u
reference="$1"
command="$2"
other="$3"
[ -x "$other" ] || { echo "skipped: $other is not built"; exit 77; }
command -v "$command" >/dev/null || { echo "skipped: $command is not installed"; exit 77; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

"$reference" --stats | grep -v '^time: ' > "$scratch/reference" || exit 1
"$command" "$other" --stats --threads 4 | grep -v '^time: ' > "$scratch/other" || exit 1
frames="$(grep -c '^[0-9]' "$scratch/other")"
if [ "$frames" -ne 200 ]; then
  echo "FAIL: $other gave $frames frame lines, not 200"
  exit 1
fi
if ! diff "$scratch/reference" "$scratch/other" > "$scratch/differences"; then
  echo "FAIL: lines that differ (< $reference, > $other):"
  cat "$scratch/differences"
  exit 1
fi
echo "200 frames and the summary: $other under $command prints what $reference prints"
