#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", "bench" or "package", testing,
# benchmarking or building the Debian package) needs and that are missing. Says what it installs.
# On other systems it lists what to install by hand.
#   scripts/install-deps.sh [test | bench | package | debian13]...
#   scripts/install-deps.sh --list build|test|bench|package   (one group's own list, for the README)
set -euo pipefail

build_packages=(cmake ninja-build g++ make pkg-config libncurses-dev libsndfile1-dev libpulse-dev libasound2-dev libsqlite3-dev libcairo2-dev)
test_packages=(libgtest-dev googletest tmux python3 ncurses-base pulseaudio pulseaudio-utils sox)
# The fuzz targets: the distribution's default clang and its libFuzzer runtime (where the
# distribution has no unversioned libclang-rt-dev, the one of the default clang's version).
test_packages+=(clang libclang-rt-dev)
# The chart's tests release fontconfig's caches for the leak check.
test_packages+=(libfontconfig-dev)
# The man page linter.
test_packages+=(mandoc)
# `make lint`, part of `make test`: the formatter and clang-tidy, which read the benchmarks too.
test_packages+=(clang-format clang-tidy libbenchmark-dev)
# A Morse decoder no one here wrote, which reads a render in band noise.
test_packages+=(multimon-ng)
# The Debian package: debhelper and dpkg-buildpackage build it, lintian, hardening-check
# (devscripts), desktop-file-validate and appstreamcli check it, autopkgtest runs its tests.
# `make test` builds it too; mount (not essential on Debian 13) makes its throw-away root.
package_packages=(build-essential debhelper dpkg-dev lintian devscripts desktop-file-utils appstream autopkgtest mount)
# `make test-debian13` makes its trixie root with mmdebstrap.
debian13_packages=(mmdebstrap)
# The sound benchmark measures morse beside ditdah1 through the same private server.
bench_packages=(libbenchmark-dev libpulse-dev morse)
# The sound matrix measures PipeWire too: its pulse server, started headless with WirePlumber
# on a private session bus.
bench_packages+=(pipewire pipewire-pulse wireplumber dbus-daemon)

if [ "${1:-}" = --list ]; then
  declare -p "${2:-}_packages" >/dev/null 2>&1 || { echo "no package group '${2:-}'" >&2; exit 2; }
  group="${2}_packages[@]"
  echo "${!group}"
  exit 0
fi

wanted=("${build_packages[@]}")
for need in "$@"; do
  case "$need" in
    test) wanted+=("${test_packages[@]}" "${package_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${package_packages[@]}" "${bench_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
    debian13) wanted=("${debian13_packages[@]}") ;;
    lint) wanted+=("${test_packages[@]}") ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "Not a Debian-like system: please install the equivalents of: ${wanted[*]}" >&2
  exit 0
fi

# A package of the lists as this distribution names it.
resolve() {
  if [ "$1" = libclang-rt-dev ] && ! apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    local version
    version=$(apt-cache depends clang 2>/dev/null | grep -oE 'clang-[0-9]+' | head -n 1 | cut -d- -f2)
    [ -n "$version" ] && { echo "libclang-rt-$version-dev"; return; }
  fi
  echo "$1"
}

missing=()
for listed in "${wanted[@]}"; do
  package=$(resolve "$listed")
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing the missing packages: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "Please install as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq || true
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
