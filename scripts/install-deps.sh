#!/bin/sh
# Installs the Debian packages that building (and, with --test, testing) needs,
# when any of them is missing.
set -eu

packages="cmake clang g++ make pkg-config libsdl2-dev libchafa-dev libpng-dev libgif-dev console-setup-linux"
if [ "${1:-}" = "--test" ]; then
  packages="$packages libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-apps imagemagick tmux faketime libx11-dev"
  # The sanitizer, fuzz and memcheck runs (scripts/sanitize.sh, fuzz.sh, memcheck.sh).
  packages="$packages libclang-rt-14-dev valgrind procps"
  # The web page's tests (tests/web): emscripten and node, headless Chromium driven by Selenium.
  packages="$packages emscripten nodejs chromium chromium-driver python3-selenium"
fi

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
