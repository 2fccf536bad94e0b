#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package build/package/orbitals_VERSION_ARCH.deb the Debian way, with
# debhelper from debian/, and checks it: lintian finds no error and no warning, the unpacked
# programs run, and apt would install it with the libraries it depends on. Installs what is
# missing first. With arm64 (on an x86-64 machine) the package is cross-built for 64-bit ARM
# and its programs run under qemu-aarch64. JOBS sets the number of compile jobs.
# Usage: scripts/package.sh [arm64]
set -eu
cd "$(dirname "$0")/.."
build_arch="$(dpkg-architecture -qDEB_BUILD_ARCH)"
arch="${1:-$build_arch}"
run=""
case "$arch" in
  "$build_arch") scripts/install-deps.sh package ;;
  arm64) scripts/install-deps.sh package arm64; run=qemu-aarch64 ;;
  *) echo "usage: $0 [arm64]" >&2; exit 2 ;;
esac

version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
project_version="$(sed -n 's/^project(orbitals VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog says $version, CMakeLists.txt $project_version: add a changelog entry" >&2
  exit 1
fi
out=build/package
deb="$out/orbitals_${version}_${arch}.deb"

# dpkg-buildpackage builds in the source tree and writes the package beside it: it builds in
# a copy of the working tree, less what git ignores (the build directories).
source="$out/orbitals-$version-$arch"
rm -rf "$source" "$deb"
mkdir -p "$source"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$source"
(cd "$source" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -a "$arch" -b -us -uc)

echo "== package.sh: lintian"
lintian --fail-on error,warning "$deb"
echo "== package.sh: the unpacked programs"
rm -rf "$out/unpacked-$arch"
dpkg-deb -x "$deb" "$out/unpacked-$arch"
for program in orbitals orbitals-capture orbitals-bench; do
  $run "$out/unpacked-$arch/usr/games/$program" --version | head -n 1
done
echo "== package.sh: what apt would install"
apt-get install --simulate --no-install-recommends "./$deb" | grep -E '^(Inst|Conf) ' || true
echo "package.sh: $deb"
echo "Depends: $(dpkg-deb --field "$deb" Depends)"
