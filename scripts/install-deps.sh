#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test" or "bench", testing) needs and
# that are missing. Says what it installs. On other systems it lists what to install by hand.
set -euo pipefail

build_packages=(cmake ninja-build g++ make pkg-config libncurses-dev portaudio19-dev libpulse-dev libasound2-dev)
test_packages=(libgtest-dev googletest tmux python3 ncurses-base pulseaudio pulseaudio-utils sox)
# The fuzz targets: clang and its libFuzzer runtime.
test_packages+=(clang-14 libclang-rt-14-dev)
# The man page linter, and what building the Debian package needs (its test installs it).
test_packages+=(mandoc dpkg-dev file)
package_packages=(dpkg-dev file)
bench_packages=(libbenchmark-dev libpulse-dev morse)

wanted=("${build_packages[@]}")
for need in "$@"; do
  case "$need" in
    test) wanted+=("${test_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
  esac
done

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "Not a Debian-like system: please install the equivalents of: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for package in "${wanted[@]}"; do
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
