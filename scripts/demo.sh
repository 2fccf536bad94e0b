#!/bin/sh
# Installs what is missing, builds, and runs the demo.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/orbitals" "$@"
