#!/usr/bin/env bash
# Shows a window built from a layout description as a person sees it:
# builds the layout demo, runs it on a virtual X display with the named
# built-in description and saves the screen.
#
#   tools/layout-shot.sh [OUT.png] [NAME.yvo]
#       (defaults build/layout-shot.png and DemoColumnWindow.yvo)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/layout-shot.png}
name=${2:-DemoColumnWindow.yvo}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target layout-demo >/dev/null
demo=$(find "$tree" -name layout-demo -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "layout-shot: the demo was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 800x600 "$out" "$demo" "$name" 6
