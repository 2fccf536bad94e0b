#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing for what is to be done, after saying which:
#   demo      build and run the demo (the default)
#   test      build and run the tests (scripts/test.sh), the web page's checks among them
#   web       build the demo as a web page (scripts/web.sh)
#   package   build and check the Debian package (scripts/package.sh)
#   arm64     build for 64-bit ARM (scripts/build.sh arm64) and run that build under qemu:
#             Debian's aarch64-linux-gnu compilers and the libraries as :arm64 packages
#   sanitize  the tests and the program under the sanitizers (scripts/sanitize.sh)
#   memcheck  the programs under valgrind (scripts/memcheck.sh)
#   fuzz      the fuzz targets (scripts/fuzz.sh)
# Usage: scripts/install-deps.sh [demo|test|web|package|arm64|sanitize|memcheck|fuzz]...
set -eu

demo="cmake make pkg-config clang libsdl2-dev libx11-dev libchafa-dev libncurses-dev libpng-dev libgif-dev console-setup-linux"
# GoogleTest, Google Benchmark, the tools of the end-to-end and window tests, and clang-format.
test="$demo libgtest-dev libgmock-dev libbenchmark-dev libx11-dev xvfb xauth xdotool x11-apps imagemagick tmux faketime procps clang-format"
# The web page: Debian's emscripten, node to run its compiler and its output, a compiler for
# the build machine's font generator, the console font, python3 to serve the page.
web="cmake make g++ gzip console-setup-linux emscripten nodejs python3"
# The web page's checks (tests/web): headless Chromium driven by Selenium.
test="$test $web chromium chromium-driver python3-selenium"
sanitize="$test g++"
# debhelper's build from debian/, and lintian.
package="$demo git build-essential debhelper dpkg-dev lintian"
# The libraries for the cross build, of the foreign architecture arm64 (multiarch); g++ for
# the font generator, which runs on this machine.
arm64="cmake make pkg-config g++ console-setup-linux g++-aarch64-linux-gnu qemu-user"
arm64="$arm64 libsdl2-dev:arm64 libchafa-dev:arm64 libncurses-dev:arm64 libpng-dev:arm64 libgif-dev:arm64"
memcheck="$test valgrind"

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
updated=no
# Another apt run (the system's own, another build's) may hold the locks for a while.
apt_options="-o DPkg::Lock::Timeout=600"

# install_missing PURPOSES PACKAGE...: installs those of the packages that are not installed.
install_missing() {
  purposes="$1"; shift
  missing=""
  for package in "$@"; do
    case " $missing " in *" $package "*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0
  echo "install-deps: for $purposes, installing:$missing"
  if [ "$updated" = no ]; then
    # shellcheck disable=SC2086
    $sudo apt-get $apt_options update -qq
    updated=yes
  fi
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get $apt_options install -y -qq --no-install-recommends $missing
}

[ $# -eq 0 ] && set -- demo
packages=""
fuzz=no
foreign_architecture=""
for purpose in "$@"; do
  case "$purpose" in
    demo) packages="$packages $demo" ;;
    test) packages="$packages $test" ;;
    web) packages="$packages $web" ;;
    package) packages="$packages $package" ;;
    arm64) packages="$packages $arm64"; foreign_architecture=arm64 ;;
    sanitize) packages="$packages $sanitize" ;;
    memcheck) packages="$packages $memcheck" ;;
    fuzz) packages="$packages $demo"; fuzz=yes ;;
    *) echo "usage: $0 [demo|test|web|package|arm64|sanitize|memcheck|fuzz]..." >&2; exit 2 ;;
  esac
done
# Packages of another architecture are known to apt only once dpkg takes that architecture.
if [ -n "$foreign_architecture" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign_architecture"; then
  echo "install-deps: adding the architecture $foreign_architecture"
  $sudo dpkg --add-architecture "$foreign_architecture"
fi
# shellcheck disable=SC2086
install_missing "$*" $packages

# libFuzzer and the sanitizer runtimes come with clang's own version: known once clang is in.
if [ "$fuzz" = yes ]; then
  install_missing fuzz "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
fi
