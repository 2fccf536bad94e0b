#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package build/package/orbitals_VERSION_ARCH.deb the Debian way, with
# debhelper from debian/, and checks it: lintian finds no error and no warning, the unpacked
# programs run, and apt would install it with the libraries it depends on. Installs what is
# missing first. JOBS sets the number of compile jobs.
# Usage: scripts/package.sh
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

version="$(dpkg-parsechangelog -l debian/changelog -S Version)"
project_version="$(sed -n 's/^project(orbitals VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
if [ "$version" != "$project_version" ]; then
  echo "debian/changelog says $version, CMakeLists.txt $project_version: add a changelog entry" >&2
  exit 1
fi
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
out=build/package
deb="$out/orbitals_${version}_${arch}.deb"

# dpkg-buildpackage builds in the source tree and writes the package beside it: it builds in
# a copy of the working tree, less what git ignores (the build directories).
rm -rf "$out"
mkdir -p "$out/orbitals-$version"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$out/orbitals-$version"
(cd "$out/orbitals-$version" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" dpkg-buildpackage -b -us -uc)

echo "== package.sh: lintian"
lintian --fail-on error,warning "$deb"
echo "== package.sh: the unpacked programs"
dpkg-deb -x "$deb" "$out/unpacked"
"$out/unpacked/usr/games/orbitals" --version
"$out/unpacked/usr/games/orbitals-capture" --version
"$out/unpacked/usr/games/orbitals-bench" --version
echo "== package.sh: what apt would install"
apt-get install --simulate --no-install-recommends "./$deb" | grep -E '^(Inst|Conf) ' || true
echo "package.sh: $deb"
dpkg-deb --field "$deb" Depends
