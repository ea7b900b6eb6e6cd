#!/usr/bin/env bash
# Shows a window-sized grid of thumbnails after scrolling, as a person sees
# it: builds the grid demo, runs it on a virtual X display (it takes 200
# scroll steps of 40 pixels through the main loop) and saves the screen.
#
#   tools/grid-shot.sh [OUT.png [STEPS]]   (default build/grid-shot.png, 200)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/grid-shot.png}
steps=${2:-200}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target grid-demo >/dev/null
demo=$(find "$tree" -name grid-demo -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "grid-shot: the demo was not built" >&2; exit 1; }
tools/screenshot.sh -w 6 -s 1280x900 "$out" "$demo" 8 "$steps"
