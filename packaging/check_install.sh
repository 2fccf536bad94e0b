#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs the build ($1) into a scratch folder and checks the layout against
# the sources ($2): programs, manual pages, desktop entry, icons, documents.
set -u
build="$1"
source="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
prefix="$root/usr"

for program in orbitals orbitals-capture orbitals-bench; do
  found="$(find "$prefix" -type f -name "$program" -perm -u+x)"
  [ -n "$found" ] || fail "program $program not installed"
done
for page in man6/orbitals.6 man1/orbitals-capture.1 man1/orbitals-bench.1; do
  [ -f "$prefix/share/man/$page" ] || fail "manual page $page not installed"
done
for page in "$source"/man/*.[1-8]; do
  name="$(basename "$page")"
  [ -f "$prefix/share/man/man${name##*.}/$name" ] || fail "manual page $name of the sources not installed"
done

entry="$prefix/share/applications/orbitals.desktop"
[ -f "$entry" ] || fail "desktop entry not installed"
grep -qx 'Exec=orbitals' "$entry" || fail "the desktop entry does not start orbitals"
grep -qx 'Icon=orbitals' "$entry" || fail "the desktop entry names no icon orbitals"
# Keys count in the window only while standard input is a terminal.
grep -qx 'Terminal=true' "$entry" || fail "the desktop entry does not start the demo in a terminal"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi

for size in 64 128; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/orbitals.png"
  [ -f "$icon" ] || fail "icon ${size}x${size} not installed"
  # The PNG signature, then IHDR with the width and height as 32-bit big-endian numbers.
  header="$(od -An -tx1 -N24 "$icon" | tr -d ' \n')"
  dimension="$(printf '%08x' "$size")"
  [ "$header" = "89504e470d0a1a0a0000000d49484452$dimension$dimension" ] ||
    fail "icon ${size}x${size} is not a ${size} x ${size} PNG"
done

for document in README.md LICENSE; do
  [ -f "$prefix/share/doc/orbitals/$document" ] || fail "$document not in the doc folder"
done
# Every picture the README shows, at the place its link names.
for picture in $(grep -o '](docs/[^)]*\.png)' "$source/README.md" | tr -d '()]'); do
  [ -f "$prefix/share/doc/orbitals/$picture" ] || fail "the README's $picture not in the doc folder"
done
exit 0
