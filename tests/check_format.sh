#!/bin/sh
# SPDX-License-Identifier: MIT
# The C++ sources follow .clang-format: clang-format would change none of them.
# Skips (77) outside a git checkout or without clang-format.
#   check_format.sh SOURCE_DIR
set -u
cd "$1" || exit 1
format="$(command -v clang-format-14 || command -v clang-format)" || { echo "skipped: no clang-format"; exit 77; }
files="$(git ls-files '*.cpp' '*.h' '*.inc' 2>/dev/null)" || { echo "skipped: not a git checkout"; exit 77; }
# shellcheck disable=SC2086
"$format" --dry-run --Werror $files
