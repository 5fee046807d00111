#!/usr/bin/env bash
# Builds the Debian source package (ditdah_<version>.dsc and .tar.xz, a native package) and
# the binary packages (ditdah and ditdah-dbgsym) with dpkg-buildpackage, from a copy of the
# source tree inside BUILD_DIR, and leaves them with their .buildinfo and .changes files in
# BUILD_DIR: dpkg-buildpackage writes them next to the source tree, which for the tree itself
# would be the folder above the project. The copy holds what git tracks (as `git archive`
# exports it, with the working tree's changes and new files not yet added), or without git
# the tree minus its build trees and run folders. Prints the names of the binary packages.
#   scripts/build-package.sh BUILD_DIR [JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?build directory}"
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}

stage="$build/debian-package"
rm -rf "$stage"
mkdir -p "$stage/ditdah"
trap 'rm -rf "$stage"' EXIT
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | (cd "$stage/ditdah" && tar -xf -)
else
  (cd "$root" && tar --exclude-vcs --exclude=./build --exclude='./build-*' --exclude=./work \
    --exclude=./run --exclude=__pycache__ --exclude="./${build#"$root"/}" -cf - .) |
    (cd "$stage/ditdah" && tar -xf -)
fi

(cd "$stage/ditdah" && dpkg-buildpackage -us -uc -j"$jobs") >"$build/package-build.log" 2>&1 || {
  tail -40 "$build/package-build.log" >&2
  echo "the package build failed; its log: $build/package-build.log" >&2
  exit 1
}

rm -f "$build"/ditdah_*.{deb,dsc,buildinfo,changes} "$build"/ditdah_*.tar.* "$build"/ditdah-dbgsym_*.deb
for artefact in "$stage"/*.deb "$stage"/*.ddeb "$stage"/*.buildinfo "$stage"/*.changes \
  "$stage"/*.dsc "$stage"/*.tar.*; do
  [ -e "$artefact" ] && mv "$artefact" "$build/"
done
ls "$build"/ditdah*.deb
