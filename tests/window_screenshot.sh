#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the window screenshot check ($1, with its arguments) on a virtual X server
# of 1280 x 800; skipped (77) where there is no xvfb-run.
set -eu
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped"
  exit 77
fi
SDL_VIDEODRIVER=x11 exec xvfb-run -a -s "-screen 0 1280x800x24" "$@"
