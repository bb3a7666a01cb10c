#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds the given CMake preset. Usage: scripts/setup.sh PRESET
# For the tests (any preset but release) that includes what the browser build needs (its
# packages, and deb-src entries for its libraries' sources), so that a user other than root is
# asked once, with one line, for everything ./test will need.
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
need_sources=0
if [ "$preset" != release ]; then
  # Tests also need a display server and a window manager to put windows on it, Mono for the ads
  # settings interop, clang for the fuzzers, the desktop's validators for the install test, the
  # Debian tools for the package test, and the browser build's own packages.
  packages+=(xvfb xauth openbox xdotool mono-mcs mono-runtime clang libclang-rt-14-dev desktop-file-utils appstream
    debhelper lintian build-essential man-db)
  read -r -a web <<<"$("$here/scripts/web-setup.sh" --packages)"
  packages+=("${web[@]}")
  [[ $(apt-cache showsrc zlib 2>/dev/null) == *"Version:"* ]] || need_sources=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ $need_sources = 1 ]; then
  steps=()
  [ ${#missing[@]} -gt 0 ] && steps+=("apt-get update -qq && apt-get install -y -qq --no-install-recommends ${missing[*]}")
  [ $need_sources = 1 ] && steps+=("'$here/scripts/web-deps.sh' --deb-src")
  joined=$(printf ' && %s' "${steps[@]}")
  joined=${joined# && }
  if [ "$(id -u)" -eq 0 ]; then
    [ ${#missing[@]} -gt 0 ] && echo "setup: installing ${missing[*]}"
    [ $need_sources = 1 ] && echo "setup: adding deb-src entries for the browser build's library sources"
    log=$(mktemp)
    # Quiet unless something fails: then the whole output.
    if ! DEBIAN_FRONTEND=noninteractive sh -c "$joined" >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      echo "setup: the installation failed (above)" >&2
      exit 1
    fi
    rm -f "$log"
  else
    echo "setup: some of what the build and the tests need is missing; run this once as root, then again:" >&2
    echo "  sudo env DEBIAN_FRONTEND=noninteractive sh -c \"$joined\"" >&2
    exit 1
  fi
fi

cd "$here"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
