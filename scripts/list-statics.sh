#!/usr/bin/env bash
# Lists the writable objects with static storage that the game's own code defines: variables at
# namespace scope, static members, function-local statics, thread-local ones too. They are read
# from the object files of a build tree, so no spelling in the source hides one. Constants the
# compiler puts in read-only sections are left out; a constant built at start (a `static const
# std::set`, say) is listed, since an object file cannot tell it from a mutable one.
# One line each: the symbol, the source file that defines it (for an inline variable, the first
# of the files that use it, and how many there are).
# Usage: scripts/list-statics.sh [BUILD_DIR] [FOLDER...]
#   BUILD_DIR defaults to build/dev (built); FOLDERs (src/engine, app, ...) narrow the list.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/dev}
shift || true
folders=("$@")
[ ${#folders[@]} -eq 0 ] && folders=(src app)
[ -d "$build" ] || { echo "no build tree at $build (build the dev preset first)" >&2; exit 2; }

for folder in "${folders[@]}"; do
  [ -d "$build/$folder" ] || continue
  find "$build/$folder" -name '*.o' -path '*/CMakeFiles/*'
done | sort -u | while read -r obj; do
  # build/dev/src/engine/CMakeFiles/tm_engine.dir/object.cpp.o -> src/engine/object.cpp
  rel=${obj#"$build"/}
  src=$(printf '%s\n' "$rel" | sed -E 's#CMakeFiles/[^/]+\.dir/##; s#__/#../#g; s#\.o$##')
  src=$(realpath -m --relative-to="$here" "$here/$src")
  # Columns: address, flags (7 characters), section, size, name. Functions (F) are not data.
  objdump -t "$obj" | awk -v src="$src" '
    NF >= 4 && substr($0, 24, 1) != "F" {
      sec = $(NF - 2)
      if (sec !~ /^\.(bss|data|tbss|tdata)(\.|$)/ || sec ~ /^\.data\.rel\.ro/) next
      name = $NF
      if (name ~ /^_ZGV/ || name ~ /^DW\.ref\./ || name ~ /__ioinit/ || name ~ /^\./) next
      # A local symbol is its file'"'"'s own; a global one (an inline variable) is one object however
      # many files hold a copy.
      print name "\t" src "\t" (substr($0, 18, 1) == "l" ? "local" : "shared")
    }'
done | awk -F'\t' '{ key = $3 == "local" ? $1 "\t" $2 : $1
    if (!(key in first)) { first[key] = $2; sym[key] = $1; order[n++] = key } count[key]++ }
  END { for (i = 0; i < n; i++) { k = order[i]
    print sym[k] "\t" first[k] (count[k] > 1 ? "\t(inline, used in " count[k] " files)" : "") } }' |
  c++filt | sort -t$'\t' -k2,2 -k1,1 | column -t -s$'\t'
