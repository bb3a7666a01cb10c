#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds the given CMake preset. Usage: scripts/setup.sh PRESET
set -euo pipefail
preset=${1:-dev}
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  cmake ninja-build g++ pkg-config python3
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libjpeg-dev
  libsqlite3-dev libpugixml-dev libcurl4-openssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core fonts-noto-cjk
)
if [ "$preset" != release ]; then
  # Tests also need a display server and a window manager to put windows on it, Mono for the ads settings interop, clang for the fuzzers,
  # the desktop's validators for the install test, the Debian tools for the package test.
  packages+=(xvfb xauth openbox xdotool mono-mcs mono-runtime clang libclang-rt-14-dev desktop-file-utils appstream
    debhelper lintian build-essential)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: these packages are missing; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

cd "$here"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
