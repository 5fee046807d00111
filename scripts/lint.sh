#!/usr/bin/env bash
# The house habits, checked: every tracked C++ file as clang-format writes it (.clang-format),
# and clang-tidy (.clang-tidy) over every .cpp, files in parallel. Prints each finding once
# (a header's finding comes from every file that includes it) and a count per check; exits
# non-zero when anything was found. Needs the compile commands of a configured build tree.
#
#   scripts/lint.sh [file...]     only these files (default: all tracked C++ files)
#   LINT_BUILD=dir                the build tree (default: build)
#   LINT_JOBS=n                   clang-tidy processes at once (default: all cores)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${LINT_BUILD:-build}"
jobs="${LINT_JOBS:-$(nproc 2>/dev/null || echo 2)}"
format="$(command -v clang-format-14 || command -v clang-format || true)"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy || true)"
[ -n "$format" ] && [ -n "$tidy" ] || { echo "lint: clang-format and clang-tidy are needed" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "lint: no $build/compile_commands.json; configure first" >&2; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
sources=()
for file in "${files[@]}"; do
  [[ "$file" == *.cpp ]] && sources+=("$file")
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failed=0

# Formatting: the files that clang-format would change, with its first complaints.
unformatted=0
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>"$scratch/format.log"; then
    unformatted=$((unformatted + 1))
    echo "format: $file ($(grep -c 'error:' "$scratch/format.log") places)"
  fi
done
if [ "$unformatted" -gt 0 ]; then
  echo "format: $unformatted of ${#files[@]} files differ from clang-format (make format applies it)"
  failed=1
fi

# clang-tidy, one process per file; each writes its own log so outputs never interleave.
export tidy build scratch
printf '%s\n' "${sources[@]}" | xargs -r -P "$jobs" -I{} bash -c \
  'log="$scratch/tidy.$(echo "$1" | tr / _)"; "$tidy" -p "$build" --quiet "$1" >"$log.out" 2>"$log.err" ||
     { echo "clang-tidy failed on $1:"; cat "$log.err"; } >"$log.failed"' _ {}

if compgen -G "$scratch/tidy.*.failed" >/dev/null; then
  cat "$scratch"/tidy.*.failed
  failed=1
fi
# Each diagnostic with its notes, once.
cat "$scratch"/tidy.*.out 2>/dev/null | awk '
  /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / { keep = !seen[$0]++ }
  keep' >"$scratch/findings"
if grep -aqE ': (warning|error): ' "$scratch/findings"; then
  cat "$scratch/findings"
  echo "clang-tidy findings per check:"
  grep -aE '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$scratch/findings" | grep -aoE '\[[^]]+\]$' |
    sort | uniq -c | sort -rn
  failed=1
fi

# The locks, through clang's thread-safety analysis.
LINT_BUILD="$build" scripts/thread-safety-check.sh || failed=1

if [ "$failed" -eq 0 ]; then
  echo "lint: ${#files[@]} files formatted, ${#sources[@]} sources clean under clang-tidy"
fi
exit "$failed"
