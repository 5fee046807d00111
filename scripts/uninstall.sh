#!/bin/sh
# Removes what `make install` put under DESTDIR/PREFIX. The list of files is taken afresh from
# the install rules (an install into a scratch directory), so it is exact whatever was installed
# before; directories of ours are removed once empty.
#   scripts/uninstall.sh BUILD_DIR PREFIX      (honours DESTDIR)
set -eu
build=${1:?build directory}
prefix=${2:?prefix}
destdir=${DESTDIR:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR="$scratch" cmake --install "$build" --prefix / >/dev/null

root="$destdir$prefix"
removed=0
for file in $(cd "$scratch" && find . ! -type d | sed 's|^\./||' | sort); do
  if [ -e "$root/$file" ] || [ -L "$root/$file" ]; then
    rm -f "$root/$file"
    echo "removed $root/$file"
    removed=$((removed + 1))
  fi
done
# Only our own directories (share/doc/ditdah), never shared ones such as bin, even when empty.
for dir in $(cd "$scratch" && find . -mindepth 1 -type d -name 'ditdah*' | sed 's|^\./||' | sort -r); do
  [ -d "$root/$dir" ] && rmdir "$root/$dir" 2>/dev/null && echo "removed $root/$dir/"
done
[ "$removed" -eq 0 ] && echo "nothing of ditdah installed under $root"
exit 0
