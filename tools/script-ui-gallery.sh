#!/usr/bin/env bash
# Shows the script-UI gallery as a person sees it: builds the gallery
# runner, runs tools/script-ui-gallery.jsx (a dialog of every script-UI
# element with a native widget so far) on a virtual X display and saves the
# screen.
#
#   tools/script-ui-gallery.sh [OUT.png]   (default build/script-ui-gallery.png)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/script-ui-gallery.png}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target script-ui-gallery >/dev/null
runner=$(find "$tree" -name script-ui-gallery -type f -perm -u+x | head -n 1)
[ -n "$runner" ] || { echo "script-ui-gallery: the runner was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 1024x768 "$out" "$runner" tools/script-ui-gallery.jsx 8
