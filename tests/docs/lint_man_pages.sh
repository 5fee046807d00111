#!/bin/sh
# Lints the man pages: mandoc's warnings and style hints (-W style) and groff's warnings (the
# formatter man(1) uses) must all be silent, so the pages stay clean as they are edited.
# Exit 77 (skipped) without either tool.
set -u
status=0
tools=0
for page in "$@"; do
  if command -v mandoc >/dev/null 2>&1; then
    tools=1
    out=$(mandoc -T lint -W style "$page" 2>&1) || status=1
    [ -n "$out" ] && { echo "$out"; status=1; }
  fi
  if command -v groff >/dev/null 2>&1; then
    tools=1
    # -ww: every warning; -z: format only; 80 columns as a terminal shows it.
    out=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z -rLL=78n -rCHECKSTYLE=3 "$page" 2>&1) || status=1
    [ -n "$out" ] && { echo "$page (groff): $out"; status=1; }
  fi
done
if [ "$tools" -eq 0 ]; then
  echo "neither mandoc nor groff is installed: man pages not checked" >&2
  exit 77
fi
[ "$status" -eq 0 ] && echo "man pages clean: $*"
exit "$status"
