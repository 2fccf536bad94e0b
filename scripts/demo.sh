#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing for the demo, builds it into build/demo/, and runs it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
scripts/build.sh demo
exec build/demo/orbitals "$@"
