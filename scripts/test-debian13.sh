#!/usr/bin/env bash
# The tree where a new user meets it: a fresh Debian 13 (trixie) root made with mmdebstrap in a
# scratch folder, the tree's committed state cloned into it, and `make test` run there as the
# README says, with trixie's own compilers and tools (it installs them itself). The scratch
# folder is removed at the end, whatever happened. The inner run's counts land in
# LOG_DIR/debian13.summary ("PASSED FAILED SKIPPED"; "0 0 1" when it is skipped), and its
# logs in LOG_DIR/debian13/.
#   scripts/test-debian13.sh LOG_DIR [JOBS]
# Exits 77 (skipped) where it cannot make the root: not root, no mmdebstrap, no right to mount.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "${1:?log directory}"
logs=$(cd "$1" && pwd)
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
rm -f "$logs/debian13.summary"

# A skip counts as one skipped test.
skip() {
  echo "test-debian13: skipped: $*"
  echo "0 0 1" >"$logs/debian13.summary"
  exit 77
}

git -C "$root" rev-parse --verify -q HEAD >/dev/null || skip "the tree is no git checkout with a commit to clone"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/ditdah-debian13.XXXXXX")
# The mounts live in a namespace that has ended by now; --one-file-system keeps rm off any
# mount that would still be there.
trap 'rm -rf --one-file-system "$scratch"' EXIT

begin=$SECONDS
status=0
"$root/scripts/debian-root.sh" create "$scratch/root" trixie >"$logs/debian13-root.log" 2>&1 || status=$?
if [ "$status" -eq 77 ]; then
  skip "$(grep -h 'skipped:' "$logs/debian13-root.log" | sed 's/^debian-root: skipped: //' | tail -n 1)"
elif [ "$status" -ne 0 ]; then
  tail -n 30 "$logs/debian13-root.log" >&2
  echo "test-debian13: making the trixie root failed ($status); its log: $logs/debian13-root.log" >&2
  exit 1
fi
echo "test-debian13: trixie root made in $((SECONDS - begin)) s; cloning $(git -C "$root" rev-parse --short HEAD)"
git clone --quiet --no-hardlinks "$root" "$scratch/root/src/ditdah"

status=0
"$root/scripts/debian-root.sh" run "$scratch/root" sh -c "cd /src/ditdah && make test JOBS=$jobs" || status=$?
inner="$scratch/root/src/ditdah/build/test-logs"
[ -f "$inner/summary" ] && cp "$inner/summary" "$logs/debian13.summary"
# The inner run's logs outlive the root, for a look at what failed there.
rm -rf "$logs/debian13"
[ -d "$inner" ] && cp -r "$inner" "$logs/debian13" && echo "test-debian13: its logs are in $logs/debian13/"
echo "test-debian13: $([ "$status" -eq 0 ] && echo passed || echo FAILED) in $((SECONDS - begin)) s"
exit "$status"
