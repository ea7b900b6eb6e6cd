#!/usr/bin/env bash
# Shows the framework's controls as a person sees them: builds the controls
# gallery (one window of every control built so far), runs it on a virtual
# X display and saves the screen.
#
#   tools/controls-shot.sh [OUT.png]   (default build/controls-shot.png)
#
# Needs Xvfb and python3 (see tools/screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/controls-shot.png}
tree=build/${PRESET:-dev}
cmake --build "$tree" --target controls-demo >/dev/null
demo=$(find "$tree" -name controls-demo -type f -perm -u+x | head -n 1)
[ -n "$demo" ] || { echo "controls-shot: the gallery was not built" >&2; exit 1; }
tools/screenshot.sh -w 3 -s 1280x800 "$out" "$demo" 6
