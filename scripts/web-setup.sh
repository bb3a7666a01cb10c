#!/usr/bin/env bash
# Sets up and builds the browser build: the Debian packages it needs (emcc, a browser for the
# tests, the font subsetter, the sounds' Ogg encoder, brotli for the page's compressed copies),
# the libraries from Debian's source packages (scripts/web-deps.sh, cached outside the build
# tree), then the `web` preset into build/web (the page in build/web/app).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
packages=(emscripten chromium python3-fonttools python3-brotli vorbis-tools librsvg2-bin tcl dpkg-dev cmake ninja-build python3)
# scripts/setup.sh asks for these with the rest of what the tests need.
if [ "${1:-}" = --packages ]; then echo "${packages[*]}"; exit 0; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "web-setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  else
    echo "web-setup: these packages are missing; install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
prefix=$("$here/scripts/web-deps.sh" | tail -n 1)
cd "$here"
cmake --preset web -DTM_WEB_DEPS="$prefix" >/dev/null
cmake --build --preset web -j "${TM_WEB_JOBS:-6}"
