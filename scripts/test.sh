#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing for the tests, builds into build/test/, and runs the tests.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh test
ctest --preset test -j "$(nproc)"
