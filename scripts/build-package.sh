#!/bin/sh
# Builds the Debian packages (ditdah and ditdah-dbgsym) with dpkg-buildpackage from a copy of
# the source tree inside BUILD_DIR, and leaves the .deb, .buildinfo and .changes files in
# BUILD_DIR: dpkg-buildpackage writes them next to the source tree, which for the tree itself
# would be the folder above the project. Build trees, the run directory and git's data stay out
# of the copy. Prints the names of the packages.
#   scripts/build-package.sh BUILD_DIR [JOBS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?build directory}"
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

stage="$build/debian-package"
rm -rf "$stage"
mkdir -p "$stage/ditdah"
trap 'rm -rf "$stage"' EXIT
(cd "$root" && tar --exclude-vcs --exclude=./build --exclude='./build-*' --exclude=./work \
  --exclude=./run --exclude=__pycache__ --exclude="./${build#"$root"/}" -cf - .) |
  (cd "$stage/ditdah" && tar -xf -)

(cd "$stage/ditdah" && dpkg-buildpackage -us -uc -b -j"$jobs") >"$build/package-build.log" 2>&1 || {
  tail -40 "$build/package-build.log" >&2
  echo "the package build failed; its log: $build/package-build.log" >&2
  exit 1
}

rm -f "$build"/ditdah_*.deb "$build"/ditdah-dbgsym_*.deb "$build"/ditdah_*.buildinfo "$build"/ditdah_*.changes
for artefact in "$stage"/*.deb "$stage"/*.ddeb "$stage"/*.buildinfo "$stage"/*.changes; do
  [ -e "$artefact" ] && mv "$artefact" "$build/"
done
ls "$build"/ditdah*.deb
