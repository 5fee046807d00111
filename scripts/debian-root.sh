#!/usr/bin/env bash
# A throw-away Debian root for trying the tree where users meet it: `create` makes one with
# mmdebstrap from Debian's registry (the given release, with its updates and security
# suites), `run` runs a command inside one in a private mount and process namespace: the root
# is bind-mounted on itself (so tools inside can make mount namespaces of their own, as the
# package test does), with /proc, /sys and /dev, and every process the command leaves behind
# ends with it. Nothing is mounted outside that namespace.
#   scripts/debian-root.sh create DIR RELEASE [PACKAGE...]
#   scripts/debian-root.sh run DIR COMMAND [ARG...]
# Exits 77 where it cannot: not root, no mmdebstrap, or no right to mount.
set -euo pipefail

skip() {
  echo "debian-root: skipped: $*" >&2
  exit 77
}

# Mount rights: a private mount namespace in which a bind mount works.
canMount() {
  command -v unshare >/dev/null 2>&1 || return 1
  local probe
  probe=$(mktemp -d)
  unshare --mount --propagation private mount --bind "$probe" "$probe" >/dev/null 2>&1
  local status=$?
  rmdir "$probe"
  return $status
}

action=${1:?create or run}
dir=${2:?root directory}
shift 2
[ "$(id -u)" -eq 0 ] || skip "needs root"
canMount || skip "no right to mount here (unshare --mount)"

case "$action" in
  create)
    release=${1:?release}
    shift
    command -v mmdebstrap >/dev/null 2>&1 || skip "mmdebstrap is missing (apt-get install mmdebstrap)"
    include=$(
      IFS=,
      echo "git,make,ca-certificates,$*"
    )
    mirror=http://deb.debian.org/debian
    mmdebstrap --quiet --variant=apt --include="${include%,}" "$release" "$dir" \
      "deb $mirror $release main" "deb $mirror $release-updates main" \
      "deb http://deb.debian.org/debian-security $release-security main"
    ;;
  run)
    [ $# -gt 0 ] || {
      echo "debian-root: no command" >&2
      exit 2
    }
    dir=$(cd "$dir" && pwd)
    [ -x "$dir/bin/sh" ] || {
      echo "debian-root: $dir holds no root" >&2
      exit 2
    }
    exec unshare --mount --propagation private --pid --fork sh -eu -c '
      dir=$1
      shift
      mount --bind "$dir" "$dir"
      mount -t proc proc "$dir/proc"
      mount --rbind /sys "$dir/sys"
      mount --rbind /dev "$dir/dev"
      cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
      exec chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" "$@"
    ' debian-root "$dir" "$@"
    ;;
  *)
    echo "debian-root: create or run, not '$action'" >&2
    exit 2
    ;;
esac
