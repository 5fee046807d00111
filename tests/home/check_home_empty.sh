#!/bin/sh
# The shared test HOME and runtime folder, emptied before the tests (--empty) and checked after
# them: whatever a test left there would have landed in the user's own home outside the tests.
#   check_home_empty.sh [--empty] FOLDER...
set -eu
if [ "$1" = --empty ]; then
  shift
  for folder in "$@"; do
    find "$folder" -mindepth 1 -delete
  done
  exit 0
fi
left=0
for folder in "$@"; do
  if [ -n "$(find "$folder" -mindepth 1 -print -quit)" ]; then
    echo "written outside the tests' scratch folders, into $folder:"
    find "$folder" -mindepth 1 | sed "s|^$folder/|  |" | head -n 40
    left=1
  fi
done
[ "$left" -eq 0 ] && echo "the tests' HOME and XDG_RUNTIME_DIR are still empty: $*"
exit "$left"
