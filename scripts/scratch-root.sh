#!/bin/sh
# Runs COMMAND in a throw-away copy of this machine: a private mount namespace in which the
# whole root file system is an overlay whose changes land in DIR/upper, never on the real
# system. Installing and purging packages there leaves the machine as it was, an installed
# ditdah included. Calls with the same DIR see each other's changes; `rm -rf DIR` forgets them.
#   scripts/scratch-root.sh DIR COMMAND [ARG...]    COMMAND runs on the host, with DIR/root
#                                                   mounted as the copy (for chroot-based tools)
#   scripts/scratch-root.sh --chroot DIR COMMAND... COMMAND runs inside the copy
# Needs root and the right to mount (overlayfs); exits 77 when it has neither.
set -eu
inside=0
if [ "${1:-}" = --chroot ]; then
  inside=1
  shift
fi
dir=${1:?scratch directory}
shift
[ $# -gt 0 ] || { echo "scratch-root: no command" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "scratch-root: needs root" >&2; exit 77; }
command -v unshare >/dev/null 2>&1 || { echo "scratch-root: unshare (util-linux) is missing" >&2; exit 77; }
# Inside a chroot whose root is no mount point, unshare cannot make the mounts private.
unshare --mount --propagation private true 2>/dev/null ||
  { echo "scratch-root: cannot make a private mount namespace here (unshare --mount)" >&2; exit 77; }
mkdir -p "$dir/upper" "$dir/work" "$dir/root"
dir=$(cd "$dir" && pwd)

# The mounts below exist only in the new namespace and vanish with its last process.
exec unshare --mount --propagation private sh -eu -c '
  inside=$1 dir=$2
  shift 2
  mount -t overlay ditdah-scratch -o "lowerdir=/,upperdir=$dir/upper,workdir=$dir/work" \
    "$dir/root" 2>/dev/null || { echo "scratch-root: cannot mount an overlay here" >&2; exit 77; }
  mount --rbind /dev "$dir/root/dev"
  mount -t proc proc "$dir/root/proc"
  mount --rbind /sys "$dir/root/sys"
  if [ "$inside" = 1 ]; then
    exec chroot "$dir/root" "$@"
  fi
  exec "$@"
' scratch-root "$inside" "$dir" "$@"
