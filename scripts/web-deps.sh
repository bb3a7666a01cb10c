#!/usr/bin/env bash
# Builds the browser build's libraries with emcc from Debian's source packages, once, into a cache
# folder outside the build tree: one prefix per set of versions (the emcc release, each source
# package's version and this script), so a second run is a no-op and an upgrade builds anew.
# Prints the prefix on its last line. Usage: scripts/web-deps.sh [CACHE_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${1:-${TM_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tilematch-web}}
jobs=${TM_WEB_DEPS_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EM_FROZEN_CACHE=0

# Source package and the order they build in (each finds the ones before it in the prefix).
sources=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer pugixml sqlite3)

say() { echo "web-deps: $*" >&2; }

# apt-get source needs deb-src entries; Debian's images often carry only binary ones.
ensure_deb_src() {
  if [[ $(apt-cache showsrc zlib 2>/dev/null) == *"Version:"* ]]; then return; fi
  if [ "$(id -u)" -ne 0 ]; then
    say "no deb-src entries; add them as root with: sudo '$here/scripts/web-deps.sh' --deb-src"
    exit 1
  fi
  say "adding deb-src entries next to the binary ones"
  local out=/etc/apt/sources.list.d/tilematch-deb-src.sources
  : >"$out"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$out" ] && continue
    # Deb822 stanzas: the same stanza again with Types: deb-src.
    awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb([ \n]|$)/ && !/deb-src/ {gsub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$out"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/tilematch-deb-src.list || true
  fi
  apt-get update -qq
}

# scripts/setup.sh runs this step alone, with the packages it installs.
if [ "${1:-}" = --deb-src ]; then
  ensure_deb_src
  exit 0
fi
ensure_deb_src
emcc_version=$(emcc --version | head -n 1)
key_text="$emcc_version"$'\n'"$(sha256sum "$0" | cut -d' ' -f1)"
declare -A version
for p in "${sources[@]}"; do
  version[$p]=$(apt-cache showsrc "$p" | awk '/^Version:/{print $2; exit}')
  [ -n "${version[$p]}" ] || { say "no source package $p"; exit 1; }
  key_text+=$'\n'"$p=${version[$p]}"
done
key=$(printf '%s' "$key_text" | sha256sum | cut -c1-16)
prefix="$cache/$key"
mkdir -p "$prefix/src" "$prefix/stamps"
printf '%s\n' "$key_text" >"$prefix/versions.txt"
if [ -f "$prefix/stamps/all" ]; then
  echo "$prefix"
  exit 0
fi
say "building into $prefix"

toolchain=$(dirname "$(readlink -f "$(command -v emcc)")")/cmake/Modules/Platform/Emscripten.cmake
[ -f "$toolchain" ] || toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# Built for size (-Os): what the page downloads counts more than the last per cent of speed.
opt=-Os
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_C_FLAGS_MINSIZEREL="$opt -DNDEBUG" -DCMAKE_CXX_FLAGS_MINSIZEREL="$opt -DNDEBUG" -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)

# Unpacks a source package (once) and prints its folder.
unpack() {
  local p=$1 dir="$prefix/src/$1"
  if [ ! -d "$dir" ]; then
    local tmp
    tmp=$(mktemp -d "$prefix/src/.unpack.XXXXXX")
    (cd "$tmp" && apt-get source -qq "$p=${version[$p]}" >/dev/null 2>&1) || { say "apt-get source $p failed"; exit 1; }
    local unpacked
    unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$dir"
    rm -rf "$tmp"
  fi
  echo "$dir"
}

cmake_build() {  # name source-dir cmake-args...
  local name=$1 dir=$2
  shift 2
  rm -rf "$prefix/build/$name"
  emcmake cmake -S "$dir" -B "$prefix/build/$name" "${common[@]}" "$@" >"$prefix/build-$name.log" 2>&1 &&
    cmake --build "$prefix/build/$name" -j "$jobs" >>"$prefix/build-$name.log" 2>&1 &&
    cmake --install "$prefix/build/$name" >>"$prefix/build-$name.log" 2>&1 ||
    { say "$name failed; see $prefix/build-$name.log"; tail -n 30 "$prefix/build-$name.log" >&2; exit 1; }
}

build_one() {
  local p=$1 dir
  dir=$(unpack "$p")
  say "$p ${version[$p]}"
  case $p in
    zlib)
      # Debian's tree lacks the files zlib's CMake wants for Windows; its sources compile as they are.
      local b="$prefix/build/zlib" f
      rm -rf "$b" && mkdir -p "$b"
      for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        emcc "$opt" -DHAVE_UNISTD_H -c "$dir/$f.c" -o "$b/$f.o"
      done
      emar rcs "$prefix/lib/libz.a" "$b"/*.o
      cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
      ;;
    libpng1.6)
      cmake_build libpng "$dir" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix" ;;
    libjpeg-turbo)
      # emcc gives CMake no type sizes to read; wasm32 has a 4-byte size_t and unsigned long.
      cmake_build libjpeg "$dir" -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
        -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include" ;;
    freetype)
      # No HarfBuzz here (it is built after, on top of FreeType); PNG for the colour emoji strikes.
      cmake_build freetype "$dir" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
        -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON ;;
    harfbuzz)
      cmake_build harfbuzz "$dir" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF \
        -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_TESTS=OFF ;;
    libsdl2)
      cmake_build sdl2 "$dir" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF ;;
    libsdl2-ttf)
      cmake_build sdl2-ttf "$dir" -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
        -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" ;;
    libsdl2-image)
      cmake_build sdl2-image "$dir" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF \
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" ;;
    libsdl2-mixer)
      # WAV, and Ogg Vorbis through the mixer's own built-in decoder (the page's sounds are packed
      # as Ogg, a sixteenth of the WAV's size): no decoder library needs building.
      cmake_build sdl2-mixer "$dir" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON -DSDL2MIXER_CMD=OFF \
        -DSDL2_DIR="$prefix/lib/cmake/SDL2" ;;
    pugixml)
      cmake_build pugixml "$dir" -DPUGIXML_BUILD_TESTS=OFF ;;
    sqlite3)
      # Debian ships the full tree; its amalgamation is made with the host's tclsh, then compiled
      # with emcc as one file (no threads, no loadable extensions: the browser has neither).
      local b="$prefix/build/sqlite3"
      rm -rf "$b" && mkdir -p "$b"
      (cd "$b" && "$dir/configure" --disable-tcl >"$prefix/build-sqlite3.log" 2>&1 &&
        make sqlite3.c >>"$prefix/build-sqlite3.log" 2>&1) || { say "sqlite3 amalgamation failed"; exit 1; }
      emcc "$opt" -c "$b/sqlite3.c" -o "$b/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0
      emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o"
      cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
      ;;
  esac
  touch "$prefix/stamps/$p"
}

mkdir -p "$prefix/lib" "$prefix/include"
for p in "${sources[@]}"; do
  [ -f "$prefix/stamps/$p" ] || build_one "$p"
done
rm -rf "$prefix/build"
touch "$prefix/stamps/all"
echo "$prefix"
