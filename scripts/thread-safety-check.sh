#!/usr/bin/env bash
# The locks, checked by the compiler: clang's thread-safety analysis (-Wthread-safety, and
# -Wthread-safety-beta for the order of locks held together) over every source of the sound
# room and every other source that includes an annotated lock, each compiled as the build tree
# compiles it but by clang and only as far as the analysis needs. Any finding fails the check.
# The attributes are those of console/thread_annotations.h; GCC builds ignore them.
#
#   scripts/thread-safety-check.sh [file...]   only these sources
#   LINT_BUILD=dir                             the build tree (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${LINT_BUILD:-build}"
clang="$(command -v clang++-14 || command -v clang++ || true)"
[ -n "$clang" ] || { echo "thread-safety: clang++ is needed" >&2; exit 2; }
[ -f "$build/compile_commands.json" ] || { echo "thread-safety: no $build/compile_commands.json" >&2; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files 'console/real/sound/*.cpp'
    git grep -lE '#include "(console/annotated_mutex|console/real/sound/[a-z_]+|practice/progress/wal_checkpointer)\.h"' \
      -- '*.cpp' | grep -v '^console/real/sound/')
fi

python3 - "$clang" "$build/compile_commands.json" "${files[@]}" <<'PY'
import json, os, shlex, subprocess, sys

clang, database, files = sys.argv[1], sys.argv[2], sys.argv[3:]
commands = {os.path.realpath(os.path.join(e["directory"], e["file"])): e for e in json.load(open(database))}
analysis = ["-Wthread-safety", "-Wthread-safety-beta", "-Werror=thread-safety", "-Werror=thread-safety-beta"]
failed = 0
for name in files:
    entry = commands.get(os.path.realpath(name))
    if entry is None:
        print(f"thread-safety: {name} is not in {database}")
        failed += 1
        continue
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for word in words[1:]:
        if skip:
            skip = False
        elif word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif word in ("-c", "-MD", "-MMD") or word.startswith("-W") or word.startswith("-fanalyzer"):
            pass  # the build's own warnings are GCC's; here only the analysis speaks
        else:
            kept.append(word)
    result = subprocess.run([clang, "-fsyntax-only", "-Wno-unknown-warning-option", *analysis, *kept],
                            cwd=entry["directory"], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stderr, end="")
        print(f"thread-safety: {name} fails the analysis")
        failed += 1
print(f"thread-safety: {len(files) - failed} of {len(files)} sources clean under -Wthread-safety")
sys.exit(1 if failed else 0)
PY
