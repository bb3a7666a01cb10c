#!/bin/sh
# Redraws the metainfo's screenshots with the screenshot test's program, in a virtual display:
#   doc/screenshots/make.sh BUILD_DIR
set -eu
build=${1:?usage: make.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target tm_screens_shots
# The table in a landscape window, home and the level select in the portrait one.
TM_SHOTS_SIZE=1280x720 xvfb-run -a -s '-screen 0 1400x1000x24' "$build/tests/scenes/tm_screens_shots" play "$here/play.png"
for shot in home:home levels-middle:levels; do
  xvfb-run -a -s '-screen 0 800x1000x24' "$build/tests/scenes/tm_screens_shots" "${shot%%:*}" "$here/${shot#*:}.png"
done
