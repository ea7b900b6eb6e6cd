#!/usr/bin/env bash
# Shows the download program's thumbnail grid as a person sees it: builds
# the demo that fills it with 500 generated thumbnails, runs it on a virtual
# X display and saves the screen.
#
#   tools/fetchora-grid-shot.sh [OUT.png] [SIZE]   (default build/grid-shot.png, 160)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/grid-shot.png}
size=${2:-160}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target fetchora-grid-demo fetchora_bitmaps >/dev/null
demo=$(find "$tree" -name fetchora-grid-demo -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "fetchora-grid-shot: the demo was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 1024x768 "$out" "$demo" "$size"
